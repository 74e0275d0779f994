#pragma once

// The steps the crash driver takes and what the file should hold after each, shared by the
// driver and the test so both agree.
#include "store/recipe_record.h"

#include <QList>
#include <QRandomGenerator>
#include <vector>

namespace CrashModel
{

struct Op {
    bool append;
    int position; // recipe number to delete
    int id;       // recipe to append
};
using Plan = std::vector<Op>;

inline zelmora::RecipeRecord recipe(int id)
{
    zelmora::RecipeRecord r;
    r.DishName = QStringLiteral("レシピ%1").arg(id);
    r.DishKind = qint16(id % 26);
    r.Method = QStringLiteral("手順%1\r\n").repeated(1 + id % 7);
    r.Ingredients = QString(1 + id % 90, QChar(0x3041 + id % 80));
    r.CreatedOn = r.UpdatedOn = 40000 + id;
    return r;
}

inline QByteArray slot(int id)
{
    QByteArray bytes(zelmora::RECORD_LENGTH, '\0');
    zelmora::encodeRecord(recipe(id), bytes.data());
    return bytes;
}

// Ids of the recipes in order, before step 0: 1..initial.
// Each step deletes a random recipe or appends a new one, deterministically from seed.
inline Plan plan(int seed, int initial)
{
    QRandomGenerator rng{quint32(seed)};
    Plan p;
    int count = initial;
    int nextId = initial + 1;
    for (int step = 0; step < 400; ++step) {
        if (count > 1 && rng.bounded(3) != 0) {
            p.push_back({false, 1 + int(rng.bounded(quint32(count))), 0});
            --count;
        } else {
            p.push_back({true, 0, nextId++});
            ++count;
        }
    }
    return p;
}

// The recipe ids in the file after the first `steps` steps.
inline QList<int> after(const Plan& plan, int initial, int steps)
{
    QList<int> ids;
    for (int id = 1; id <= initial; ++id)
        ids << id;
    for (int s = 0; s < steps; ++s) {
        const Op& op = plan[size_t(s)];
        if (op.append)
            ids << op.id;
        else
            ids.removeAt(op.position - 1);
    }
    return ids;
}

} // namespace CrashModel
