// Windows Sockets, the name functions: gethostname, gethostbyname and inet_ntoa, with their
// hostent and in_addr records. gethostname and inet_ntoa behave as the host's; gethostbyname
// answers the local host's own name as Windows does (see below).
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

namespace platform {

// gethostbyname as Windows answers it. For the local host's own name (as gethostname gives
// it, compared without case) the list holds the IPv4 addresses of the machine's network
// adapters that are up, loopback excluded, in the order the system lists them; a machine
// without one answers as the resolver does. Other names go to the resolver. The record
// belongs to the calling thread and is valid until its next call.
hostent* WindowsGetHostByName(const char* name);

}  // namespace platform

#define gethostbyname(name) ::platform::WindowsGetHostByName(name)
