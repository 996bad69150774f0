// A task: a unit of work posted to a thread's loop. Held by value and copyable; an empty task
// is allowed and running it does nothing.
#pragma once

#include <functional>

namespace zbase {

using Task = std::function<void()>;

}  // namespace zbase
