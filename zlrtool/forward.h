#pragma once

namespace zlrtool
{

// The command line as the program got it, for handing a command over to zlrtool-pages
// unchanged (bytes that are no valid text included).
void rememberArguments(char** argv);

} // namespace zlrtool
