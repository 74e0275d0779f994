#pragma once

#include "store/error.h"
#include "zlrtool/arguments.h"

#include <QList>
#include <QString>
#include <optional>

namespace zlrtool
{

// The --recipes option of the commands that work on some of a file's recipes (print, export).
inline constexpr Option kRecipesOption = {
    .name = "--recipes", .defaultValue = "all", .choices = nullptr, .valueName = "LIST"};

// The recipe numbers list names ("3", "5-9", "1,3,5-9", or "all" for every recipe), sorted,
// each once and within 1..count. Nothing when it names something else: error is then
// BadContent, its detail saying why for the command line.
std::optional<QList<int>> chosenRecipes(const QString& list, int count, zelmora::Error* error = nullptr);

} // namespace zlrtool
