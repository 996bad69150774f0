// The machine's public address, which the analytics carry: the public-IP echo's answer, else
// the first IPv4 address of the local host.
#pragma once

#include <cstdint>
#include <string>

class LauncherData;

// The completion of the public-IP request (a MemoryDoneCallback, on the worker) for the
// process's model: see AcceptPublicIpAnswer.
void OnPublicIpResponse(int32_t user, int32_t code, const std::string& url, const char* data, int32_t length,
                        const std::string& error);

// Stores the answer's text without any white space as the public address; a failed request
// (`code` below 0), or an answer of nothing but white space, stores the local IPv4 address.
// Either way the launcher's opening is reported (detail "13", attribution
// "click_launch_start_open").
void AcceptPublicIpAnswer(LauncherData& model, int32_t code, const char* data, int32_t length);

// The first IPv4 address of the local host name in dotted form, "" when there is none.
std::string GetLocalIpv4();
