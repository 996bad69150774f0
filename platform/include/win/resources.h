// Program resources: FindResourceW, LoadResource, LockResource, SizeofResource.
#pragma once

#include "win/types.h"
