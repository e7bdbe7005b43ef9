#pragma once
// Every C++ file is compiled with this header first (CMakeLists.txt: the precompiled headers of
// norvalin_lib, a forced include everywhere else), so that QCoro's task type is [[nodiscard]]
// before its own header defines it. A task is awaited, returned or handed to startDetached
// (core/detached.h); a call that drops one is a coroutine nobody follows, and
// -Werror=unused-result makes it a build error. QCoro 0.8 does not mark the type itself.
namespace QCoro {
template <typename T>
class [[nodiscard("await the task or hand it to startDetached")]] Task;
} // namespace QCoro
