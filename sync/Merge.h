#pragma once

#include "sync/Catalogue.h"
#include "sync/Rows.h"

#include <functional>
#include <optional>

namespace Sync {

// Which input won a field. JSON form "a" / "b".
enum class Side { a, b };
QString rawText(Side side);
std::optional<Side> sideFromRaw(const QString &raw);

// The result of merging two rows.
struct Merged {
    Data data;
    Clocks clocks;
    QMap<QString, Side> winners; // every field of either input

    bool operator==(const Merged &) const = default;
};

// One field of one side: its value (may be absent) and clock.
struct FieldInput {
    std::optional<Value> value;
    FieldClock clock;
};

// One side of a row merge.
struct RowInput {
    Data data;
    Clocks clocks;
};

// Whether a value is one of "completed", "dismissed", "done".
bool countsAsDone(const std::optional<Value> &value);

// Decides one field from the two clocks under a strategy.
Side pickField(const FieldInput &a, const FieldInput &b, Strategy strategy);

// Merges two rows field by field (ascending field names). With restamp given,
// a winner whose stamp is lower than the loser's gets a new stamp based on the loser's.
Merged mergeRows(const RowInput &a, const RowInput &b, const Strategies &strategies,
                 const std::function<QString()> &restamp = {});

// The clocks without their local pending flags.
Clocks stripLocalFlags(const Clocks &clocks);

} // namespace Sync
