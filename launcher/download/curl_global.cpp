/*
 * Pairs each curl_global_init with one curl_global_cleanup, because libcurl counts the calls.
 */
#include "launcher/download/curl_global.h"

#include <curl/curl.h>

CurlGlobal::CurlGlobal() { curl_global_init(CURL_GLOBAL_ALL); }

CurlGlobal::~CurlGlobal() { curl_global_cleanup(); }
