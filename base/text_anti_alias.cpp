/*
 * Defines the one process-wide flag, a plain bool without synchronisation.
 */
#include "base/text_anti_alias.h"

bool TextAntiAlias = false;
