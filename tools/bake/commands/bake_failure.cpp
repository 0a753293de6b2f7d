/*
 * Turns the exception in flight into a line on standard error and a status.
 */
#include "tools/bake/commands/bake_failure.h"

#include <cstdio>
#include <exception>
#include <new>
#include <system_error>

namespace {

void outOfMemory(const std::string& doing, const std::string& cause) {
    std::fprintf(stderr, "quor-bake: out of memory while %s%s\n", doing.c_str(), cause.c_str());
}

} // namespace

int bakeFailed(const std::function<std::string()>& doing) {
    try {
        // Rethrown so that its type picks the handler; the specific ones must stand before
        // std::exception, their base. With no exception in flight this ends the program.
        throw;
    } catch (const std::bad_alloc&) {
        outOfMemory(doing(), "");
    } catch (const std::system_error& e) {
        if (e.code() == std::errc::resource_unavailable_try_again)
            outOfMemory(doing(), ": " + e.code().message());
        else
            std::fprintf(stderr, "quor-bake: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quor-bake: %s\n", e.what());
    }
    return 1;
}
