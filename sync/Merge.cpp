/*
 * Merges two copies of a row by settling each field on its own. mergeRows gathers the field names
 * of both sides and, where both carry a clock, lets pickField choose from the clocks, the strategy
 * and the values. The winning side supplies both value and clock, and a winner with the lower
 * stamp can be stamped anew. Nothing is kept between calls.
 */
#include "sync/Merge.h"

#include <algorithm>

namespace Sync {

QString rawText(Side side)
{
    return side == Side::a ? QStringLiteral("a") : QStringLiteral("b");
}

std::optional<Side> sideFromRaw(const QString &raw)
{
    if (raw == QLatin1String("a"))
        return Side::a;
    if (raw == QLatin1String("b"))
        return Side::b;
    return std::nullopt;
}

bool countsAsDone(const std::optional<Value> &value)
{
    if (!value || !value->isString())
        return false;
    const QString text = value->toString();
    return text == QLatin1String("completed") || text == QLatin1String("dismissed") || text == QLatin1String("done");
}

// Stamps compare as plain strings, so "10" sorts before "9". A side that has seen the other's
// write beats it even with a lower stamp: with a = {c "5", b "7"} and b = {c "7"}, a wins, since
// "7" >= "7" while b has seen nothing. If both or neither saw the other, the strategy and then the
// higher c decide.
Side pickField(const FieldInput &a, const FieldInput &b, Strategy strategy)
{
    const QString &ac = a.clock.c;
    const QString &bc = b.clock.c;
    if (ac == bc)
        return Side::a;
    const bool aSawB = a.clock.b && *a.clock.b >= bc;
    const bool bSawA = b.clock.b && *b.clock.b >= ac;
    if (aSawB && !bSawA)
        return Side::a;
    if (bSawA && !aSawB)
        return Side::b;
    if (strategy == Strategy::completionWins) {
        const bool aDone = countsAsDone(a.value);
        const bool bDone = countsAsDone(b.value);
        // When both or neither count as done, completion settles nothing and the stamps decide
        // below.
        if (aDone != bDone)
            return aDone ? Side::a : Side::b;
    }
    return ac < bc ? Side::b : Side::a;
}

namespace {
std::optional<Value> valueOf(const Data &data, const QString &field)
{
    const auto it = data.constFind(field);
    if (it == data.constEnd())
        return std::nullopt;
    return *it;
}
} // namespace

Merged mergeRows(const RowInput &a, const RowInput &b, const Strategies &strategies,
                 const std::function<QString()> &restamp)
{
    // Every field of either side, once, ascending: fixes the order of restamps.
    QStringList names;
    names.reserve(a.data.size() + b.data.size() + a.clocks.size() + b.clocks.size());
    names += a.data.keys();
    names += b.data.keys();
    names += a.clocks.keys();
    names += b.clocks.keys();
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    Merged merged;
    for (const QString &field : std::as_const(names)) {
        const auto aClock = a.clocks.constFind(field);
        const auto bClock = b.clocks.constFind(field);
        const bool aHasClock = aClock != a.clocks.constEnd();
        const bool bHasClock = bClock != b.clocks.constEnd();

        Side winner;
        if (aHasClock && bHasClock) {
            winner = pickField(FieldInput{valueOf(a.data, field), *aClock}, FieldInput{valueOf(b.data, field), *bClock},
                               strategies.value(field, Strategy::lww));
        } else if (aHasClock) {
            winner = Side::a;
        } else if (bHasClock) {
            winner = Side::b;
        } else {
            // With no clock on either side, a value held by a wins over one in b.
            winner = a.data.contains(field) ? Side::a : Side::b;
        }
        merged.winners.insert(field, winner);

        const RowInput &win = winner == Side::a ? a : b;
        const auto value = win.data.constFind(field);
        // A winner with a clock but no value leaves the field out of the merged data, even if the
        // loser has a value.
        if (value != win.data.constEnd())
            merged.data.insert(field, *value);

        const auto winClock = winner == Side::a ? aClock : bClock;
        // May be an end iterator, so it is read only after loseHasClock has been tested.
        const auto loseClock = winner == Side::a ? bClock : aClock;
        const bool winHasClock = winner == Side::a ? aHasClock : bHasClock;
        const bool loseHasClock = winner == Side::a ? bHasClock : aHasClock;
        // Neither side has a clock here, since a side with one beats a side without.
        if (!winHasClock)
            continue;
        if (restamp && loseHasClock && winClock->c < loseClock->c) {
            // The winner won on what it had seen or on completion, not on time:
            // a new stamp based on the losing write makes later merges see that.
            merged.clocks.insert(field, FieldClock(restamp(), loseClock->c, std::nullopt));
        } else {
            merged.clocks.insert(field, *winClock);
        }
    }
    return merged;
}

Clocks stripLocalFlags(const Clocks &clocks)
{
    // Most maps carry no flag at all: share them instead of copying.
    bool flagged = false;
    for (const FieldClock &clock : clocks)
        flagged = flagged || clock.p.has_value();
    if (!flagged)
        return clocks;
    Clocks stripped = clocks;
    // The non-const begin() detaches the copy, so the caller's map keeps its flags.
    for (auto it = stripped.begin(); it != stripped.end(); ++it)
        it->p.reset();
    return stripped;
}

} // namespace Sync
