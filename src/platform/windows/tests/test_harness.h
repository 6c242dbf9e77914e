/*
 * Collects test cases during static initialisation and runs them one after another. TEST_CASE
 * defines a static Registrar that adds its function to cases(); runAll later resets the failure
 * count and the labels before each case and judges the case by that count alone. The check macros
 * report through fail, which raises the count and prints the active labels. This shared state has
 * no locking, so checks belong on the thread that called runAll.
 */
#pragma once

// A small assertion harness: no test framework is packaged for the cross compiler, and these
// tests need little. Cases register themselves in groups; the program runs one group (or all),
// prints every case with its result and ends non-zero when any case failed or none ran.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace harness {

// Holds bare pointers, so the strings must live as long as the program; TEST_CASE passes literals.
struct Case
{
    const char* group;
    const char* name;
    void (*run)();
};

// A function-local static is built on first use, so registrars in any source file find the list
// ready whatever the order of static initialisation.
inline std::vector<Case>& cases()
{
    static std::vector<Case> all;
    return all;
}

struct Registrar
{
    Registrar(const char* group, const char* name, void (*run)()) { cases().push_back({group, name, run}); }
};

inline int& failedChecks()
{
    static int count = 0;
    return count;
}

// Labels of the table row being checked, printed with every failure inside it.
inline std::vector<std::string>& contexts()
{
    static std::vector<std::string> labels;
    return labels;
}

// Thrown by REQUIRE to leave a case early. The failure is already counted by then, so runAll
// catches it without reporting anything more.
struct AbortCase
{
};

inline std::string show(const std::wstring& text)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before the
    // call.
    if (text.empty())
        return "L\"\"";
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return "L\"" + out + "\"";
}
inline std::string show(const wchar_t* text)
{
    return show(std::wstring(text));
}
inline std::string show(const std::string& text)
{
    return "\"" + text + "\"";
}
inline std::string show(const char* text)
{
    return show(std::string(text));
}
inline std::string show(bool value)
{
    return value ? "true" : "false";
}
// Declared ahead of the optional overload, which calls it for the contained value. For
// std::optional<DWORD> argument-dependent lookup finds nothing, as an integer has no namespace, so
// the template must already be visible there.
template <typename T> std::string show(const T& value);
template <typename T> std::string show(const std::optional<T>& value)
{
    return value ? show(*value) : std::string("none");
}
// An enum needs a `describe` in its own namespace to compile here; other types without a textual
// form still compile and print a placeholder.
template <typename T> std::string show(const T& value)
{
    if constexpr (std::is_enum_v<T>)
        return describe(value); // found by argument-dependent lookup
    else if constexpr (std::is_integral_v<T>)
        return std::to_string(value);
    else
        return "(value)";
}

// Only records the failure and returns, so a case goes on after a failed CHECK.
inline void fail(const char* file, int line, const std::string& what)
{
    ++failedChecks();
    std::printf("    %s:%d: %s\n", file, line, what.c_str());
    for (const auto& label : contexts())
        std::printf("      with %s\n", label.c_str());
}

// Labels form a stack tied to scope, and an exception from REQUIRE unwinds it too. Give the object
// a name: a temporary would drop its label at the end of the statement. A copy would pop a label
// it never pushed, hence the deleted copying.
class Context
{
public:
    explicit Context(const std::wstring& label) { contexts().push_back(show(label)); }
    explicit Context(const std::string& label) { contexts().push_back(label); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() { contexts().pop_back(); }
};

// Runs the cases of `group` (all when empty); the closing line is the plain
// "N passed, N failed" that test runners read.
inline int runAll(const std::string& group)
{
    int passed = 0;
    int failed = 0;
    for (const auto& c : cases()) {
        if (!group.empty() && group != c.group)
            continue;
        failedChecks() = 0;
        contexts().clear();
        std::printf("RUN   %s/%s\n", c.group, c.name);
        // Flushed before the case runs, so that a crash still leaves its name in redirected
        // output.
        std::fflush(stdout);
        try {
            c.run();
        } catch (const AbortCase&) {
        } catch (const std::exception& e) {
            // The location printed is this line, not the place of the throw; the labels are gone
            // as well, unwound before the handler runs.
            fail(__FILE__, __LINE__, std::string("exception: ") + e.what());
        }
        if (failedChecks() == 0) {
            ++passed;
            std::printf("PASS  %s/%s\n", c.group, c.name);
        } else {
            ++failed;
            std::printf("FAIL  %s/%s\n", c.group, c.name);
        }
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // A misspelt group selects no case, prints "0 passed, 0 failed" and returns 1.
    return (failed == 0 && passed > 0) ? 0 : 1;
}

} // namespace harness

// Both arguments are pasted into identifiers: TEST_CASE(lock, x) yields lock_x and
// lock_x_registrar. They must be valid in names, and the pair unique within a source file. The
// function is declared first because the registrar takes its address before the body follows.
#define TEST_CASE(group, name)                                                                               \
    static void group##_##name();                                                                            \
    static const harness::Registrar group##_##name##_registrar(#group, #name, group##_##name);               \
    static void group##_##name()

// The do-while makes the macro one statement, so it can stand unbraced between `if` and `else`.
#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            harness::fail(__FILE__, __LINE__, "CHECK(" #condition ") is false");                             \
    } while (0)

// Because it throws, it also ends the case from inside helper functions and constructors. Clean-up
// written as plain statements further down is skipped; only destructors still run.
#define REQUIRE(condition)                                                                                   \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            harness::fail(__FILE__, __LINE__, "REQUIRE(" #condition ") is false");                           \
            throw harness::AbortCase{};                                                                      \
        }                                                                                                    \
    } while (0)

// Each argument is evaluated once and bound to a reference, which keeps temporaries alive for the
// message and avoids repeating calls with side effects. Only operator== is needed.
#define CHECK_EQ(actual, expected)                                                                           \
    do {                                                                                                     \
        const auto& actual_ = (actual);                                                                      \
        const auto& expected_ = (expected);                                                                  \
        if (!(actual_ == expected_))                                                                         \
            harness::fail(__FILE__, __LINE__,                                                                \
                          "CHECK_EQ(" #actual ", " #expected "): " + harness::show(actual_) +                \
                              " != " + harness::show(expected_));                                            \
    } while (0)
