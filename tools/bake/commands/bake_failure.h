// What quor-bake says when a bake throws.
#pragma once

#include <functional>
#include <string>

// Called in a bake's catch block: says why on standard error and returns the status, 1.
// Running out of memory (a thread that could not be started too) reads "out of memory while "
// and what doing() gives; anything that is not a std::exception goes on.
int bakeFailed(const std::function<std::string()>& doing);
