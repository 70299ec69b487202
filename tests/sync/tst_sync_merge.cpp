/*
 * Checks the field-by-field merge of two versions of a row, a and b, where each side brings values
 * and clocks. The pickField table covers the choice of a winner for one field, and the mergeRows
 * cases then check how that choice fills the merged data, clocks and winners. Some cases also pass
 * a callback that issues new clock stamps, and check when it runs and what clock comes out. The
 * remaining slots cover stripping the pending flag from clocks and the text form of a side.
 */
#include "sync/Merge.h"

#include <QTest>

using namespace Sync;

namespace {
// Typed empty base, also passed as the second FieldClock argument where a pending flag has to
// follow but there is no base.
std::optional<QString> none = std::nullopt;

// Builds one side of a pickField call. An unset value means the row lacks the field, which differs
// from a set Value() holding null.
FieldInput field(std::optional<Value> value, const QString &c, std::optional<QString> b = std::nullopt,
                 std::optional<qint64> p = std::nullopt)
{
    return FieldInput{std::move(value), FieldClock(c, std::move(b), p)};
}
} // namespace

// Gives the optional a meta-type for the QVariant-backed test table. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(std::optional<Sync::Value>)

class TestSyncMerge : public QObject {
    Q_OBJECT

private slots:
    void pickField_data()
    {
        QTest::addColumn<std::optional<Value>>("aValue");
        QTest::addColumn<QString>("aC");
        QTest::addColumn<QString>("aB"); // empty: no base
        QTest::addColumn<std::optional<Value>>("bValue");
        QTest::addColumn<QString>("bC");
        QTest::addColumn<QString>("bB");
        QTest::addColumn<int>("strategy");
        QTest::addColumn<int>("winner");
        // Strategy and side travel through the table as plain ints; the slot casts the strategy
        // back and compares the winner as an int.
        const int lww = int(Strategy::lww), cw = int(Strategy::completionWins);
        const int A = int(Side::a), B = int(Side::b);
        const std::optional<Value> todo = Value("todo"), done = Value("done");
        QTest::newRow("same c: a") << todo << "s5" << "" << todo << "s5" << "" << lww << A;
        QTest::newRow("same c: a even when only b is done") << todo << "s5" << "" << done << "s5" << "" << cw << A;
        // A side has seen the other when its base is at least the other's c. Here a's base s7
        // reaches b's s7, so a wins although its own c, s3, is lower.
        QTest::newRow("a saw b, lower c") << todo << "s3" << "s7" << todo << "s7" << "" << lww << A;
        QTest::newRow("a saw b exactly") << todo << "s3" << "s7" << done << "s7" << "" << cw << A;
        QTest::newRow("b saw a") << todo << "s8" << "" << todo << "s2" << "s8" << lww << B;
        QTest::newRow("b saw a beats a done value") << done << "s8" << "" << todo << "s2" << "s9" << cw << B;
        // Base s6 falls short of b's s7, so neither side has seen the other and the higher c
        // decides: s7 over s3.
        QTest::newRow("a base older than b") << todo << "s3" << "s6" << todo << "s7" << "" << lww << B;
        QTest::newRow("no bases: higher c") << todo << "s3" << "" << todo << "s4" << "" << lww << B;
        QTest::newRow("no bases: a higher") << todo << "s9" << "" << todo << "s4" << "" << lww << A;
        // When each base covers the other's c, the bases cancel out and the pair counts as
        // concurrent, so s4 beats s3.
        QTest::newRow("both seen: concurrent, higher c") << todo << "s3" << "s4" << todo << "s4" << "s3" << lww << B;
        QTest::newRow("both seen: done wins") << done << "s3" << "s4" << todo << "s4" << "s3" << cw << A;
        // Under completionWins, a done value wins a concurrent pair even with the lower c, here s3
        // against s9. The next row has the same input under lww and goes to b.
        QTest::newRow("concurrent: a done, b later") << done << "s3" << "" << todo << "s9" << "" << cw << A;
        QTest::newRow("concurrent: lww ignores done") << done << "s3" << "" << todo << "s9" << "" << lww << B;
        // Both values count as finished, so completionWins has no preference and the higher c, s4,
        // decides.
        QTest::newRow("completed vs dismissed: higher c")
            << std::optional<Value>(Value("completed")) << "s3" << "" << std::optional<Value>(Value("dismissed"))
            << "s4" << "" << cw << B;
        // The match is on exact text: "Done", the number 1 and null do not count as done, so these
        // rows fall back to the higher c.
        QTest::newRow("Done is not done") << std::optional<Value>(Value("Done")) << "s3" << "" << todo << "s4" << ""
                                          << cw << B;
        QTest::newRow("number is not done") << std::optional<Value>(Value(1)) << "s3" << "" << todo << "s4" << ""
                                            << cw << B;
        QTest::newRow("null is not done") << std::optional<Value>(Value()) << "s5" << "" << todo << "s4" << "" << cw
                                          << A;
        // An absent value is not done either, so b's done wins with s4 against s9.
        QTest::newRow("done vs absent") << std::optional<Value>() << "s9" << "" << done << "s4" << "" << cw << B;
        QTest::newRow("absent vs absent") << std::optional<Value>() << "s3" << "" << std::optional<Value>() << "s4"
                                          << "" << cw << B;
    }
    void pickField()
    {
        QFETCH(std::optional<Value>, aValue);
        QFETCH(QString, aC);
        QFETCH(QString, aB);
        QFETCH(std::optional<Value>, bValue);
        QFETCH(QString, bC);
        QFETCH(QString, bB);
        QFETCH(int, strategy);
        QFETCH(int, winner);
        const auto base = [](const QString &b) { return b.isEmpty() ? none : std::optional<QString>(b); };
        // The Sync:: qualifier is required because the slot of the same name hides the namespace
        // function inside this class.
        const Side side = Sync::pickField(field(aValue, aC, base(aB)), field(bValue, bC, base(bB)), Strategy(strategy));
        QCOMPARE(int(side), winner);
    }

    void mergeClockAndValueShapes()
    {
        // title: clock only on a, value only on b. note: no clocks, both values.
        // due: no clocks, only b has it. tag: clock only on b.
        const RowInput a{Data{{"note", "mine"}}, Clocks{{"title", FieldClock("s5")}}};
        const RowInput b{Data{{"title", "theirs"}, {"note", "theirs"}, {"due", "2026-01-02"}, {"tag", "x"}},
                         Clocks{{"tag", FieldClock("s1")}}};
        // A side with a clock beats a side without one, whatever values they hold. For title this
        // means a wins without a value and b's "theirs" is dropped.
        const Merged m = mergeRows(a, b, {});
        QCOMPARE(m.winners.value("title"), Side::a);
        QVERIFY(!m.data.contains("title"));
        QCOMPARE(m.clocks.value("title"), FieldClock("s5"));
        QCOMPARE(m.winners.value("note"), Side::a);
        QCOMPARE(m.data.value("note"), Value("mine"));
        // With no clock on either side, a wins if it has a value, and the merge does not invent a
        // clock for the result.
        QVERIFY(!m.clocks.contains("note"));
        QCOMPARE(m.winners.value("due"), Side::b);
        QCOMPARE(m.data.value("due"), Value("2026-01-02"));
        QCOMPARE(m.winners.value("tag"), Side::b);
        QCOMPARE(m.clocks.value("tag"), FieldClock("s1"));
        // The winners cover the union of the fields found in data or clocks on either side: title,
        // note, due and tag.
        QCOMPARE(m.winners.size(), 4);
    }

    void mergeEmptyRows()
    {
        // No fields means no winners, data or clocks. A clock stamped "never" in the result would
        // break the equality with a default Merged.
        const Merged m = mergeRows(RowInput{}, RowInput{}, {}, [] { return QStringLiteral("never"); });
        QVERIFY(m == Merged());
    }

    void completionWinsRestamps()
    {
        // b's base s1 is below a's s3 and a has no base, so the two are concurrent. a then wins by
        // being done, although s3 is lower than s9.
        const RowInput a{Data{{"status", "done"}}, Clocks{{"status", FieldClock("s3", none, 1)}}};
        const RowInput b{Data{{"status", "todo"}}, Clocks{{"status", FieldClock("s9", QString("s1"))}}};
        const Strategies strategies{{"status", Strategy::completionWins}};

        // Without a stamp callback the winner's clock is copied as it is, pending flag included.
        const Merged plain = mergeRows(a, b, strategies);
        QCOMPARE(plain.winners.value("status"), Side::a);
        QCOMPARE(plain.clocks.value("status"), FieldClock("s3", none, 1));

        int calls = 0;
        const Merged restamped = mergeRows(a, b, strategies, [&] { return QString("t%1").arg(++calls); });
        QCOMPARE(calls, 1);
        QCOMPARE(restamped.data.value("status"), Value("done"));
        // The new clock takes the issued stamp as c, the loser's s9 as base, and no pending flag.
        // With that base, a later pickField against the s9 write sees it as already seen.
        QCOMPARE(restamped.clocks.value("status"), FieldClock("t1", QString("s9"), std::nullopt));
    }

    void restampOnlyLowerWinnersInFieldOrder()
    {
        // zeta and alpha win by having seen the other write (lower c): restamped in name order.
        // mid wins on a later c: copied, pending flag included. solo has no rival clock: copied.
        const RowInput a{Data{{"zeta", 1}, {"alpha", 2}, {"mid", 3}, {"solo", 4}},
                         Clocks{{"zeta", FieldClock("s1", QString("s8"), 1)},
                                {"alpha", FieldClock("s2", QString("s7"), 1)},
                                {"mid", FieldClock("s9", none, 1)},
                                {"solo", FieldClock("s0", none, 1)}}};
        const RowInput b{Data{{"zeta", 0}, {"alpha", 0}, {"mid", 0}},
                         Clocks{{"zeta", FieldClock("s8")}, {"alpha", FieldClock("s7")}, {"mid", FieldClock("s4")}}};
        QStringList issued;
        const Merged m = mergeRows(a, b, {}, [&] {
            // The number is taken before the append, so the stamps run r1, r2 and show the order
            // in which the fields asked for them.
            issued << QString("r%1").arg(issued.size() + 1);
            return issued.last();
        });
        QCOMPARE(issued.size(), 2);
        QCOMPARE(m.clocks.value("alpha"), FieldClock("r1", QString("s7")));
        QCOMPARE(m.clocks.value("zeta"), FieldClock("r2", QString("s8")));
        QCOMPARE(m.clocks.value("mid"), FieldClock("s9", none, 1));
        QCOMPARE(m.clocks.value("solo"), FieldClock("s0", none, 1));
        // The extra parentheses keep the commas of the braced list from splitting the macro
        // arguments.
        QCOMPARE(m.data, (Data{{"zeta", 1}, {"alpha", 2}, {"mid", 3}, {"solo", 4}}));
    }

    void loserWinsWithoutValue()
    {
        // b wins with a clock but no value: the field is absent from the result although a has a value.
        const RowInput a{Data{{"note", "kept?"}}, Clocks{{"note", FieldClock("s1")}}};
        const RowInput b{Data{}, Clocks{{"note", FieldClock("s2")}}};
        const Merged m = mergeRows(a, b, {});
        QCOMPARE(m.winners.value("note"), Side::b);
        QVERIFY(!m.data.contains("note"));
        QCOMPARE(m.clocks.value("note"), FieldClock("s2"));
    }

    void stripLocalFlags()
    {
        // Qualified for the same reason as pickField above: the slot hides the function it tests.
        QVERIFY(Sync::stripLocalFlags({}).isEmpty());
        const Clocks clocks{{"a", FieldClock("s2", QString("s1"), 1)}, {"b", FieldClock("s3")}};
        const Clocks stripped = Sync::stripLocalFlags(clocks);
        // Only p is dropped; c and the base s1 stay. A clock that had no p comes through
        // unchanged.
        QCOMPARE(stripped.value("a"), FieldClock("s2", QString("s1")));
        QCOMPARE(stripped.value("b"), FieldClock("s3"));
        QCOMPARE(clocks.value("a").p, std::optional<qint64>(1)); // the input is untouched
    }

    void sideRaw()
    {
        QCOMPARE(rawText(Side::a), QString("a"));
        QCOMPARE(sideFromRaw("b"), std::optional<Side>(Side::b));
        // Side names are case-sensitive, and unknown text gives an empty optional instead of a
        // default side.
        QCOMPARE(sideFromRaw("B"), std::optional<Side>());
    }
};

// Runs the slots without a GUI application. The .moc include that follows is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSyncMerge)
#include "tst_sync_merge.moc"
