// Message queues: PostMessageW, SendMessageW, GetMessageW, PeekMessageW, DispatchMessageW.
#pragma once

#include "win/types.h"
