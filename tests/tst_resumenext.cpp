/*
 * Specifies ResumeNext, where each call runs one statement and a throw abandons only that
 * statement, keeping the number it maps to in lastError. RuntimeError keeps its own number,
 * std::bad_alloc becomes OutOfMemory, and anything else thrown becomes InternalError. A success
 * leaves the last number in place. test returns its condition, or false when the condition throws.
 */
#include "platform/resumenext.h"

#include <QTest>

#include <functional>
#include <stdexcept>

namespace {

using Thrower = std::function<void()>;

} // namespace

// Registered so that a std::function can be carried in a QTest data column.
Q_DECLARE_METATYPE(Thrower)

class TestResumeNext : public QObject
{
    Q_OBJECT
private slots:
    void armedWithNoError()
    {
        const ResumeNext step;
        QCOMPARE(step.lastError(), 0);
    }

    void failureAbandonsItsStatementOnly_data()
    {
        QTest::addColumn<Thrower>("fail");
        QTest::addColumn<int>("number");
        QTest::newRow("runtime error") << Thrower([] { throw RuntimeError(RuntimeError::PathNotFound, "gone"); })
                                       << int(RuntimeError::PathNotFound);
        QTest::newRow("cancelled dialog") << Thrower([] { throw RuntimeError(RuntimeError::DialogCancelled, "no"); })
                                          << int(RuntimeError::DialogCancelled);
        QTest::newRow("out of memory") << Thrower([] { throw std::bad_alloc(); }) << int(RuntimeError::OutOfMemory);
        QTest::newRow("other exception") << Thrower([] { throw std::logic_error("fault"); })
                                         << ResumeNext::InternalError;
        // Even a thrown int is caught rather than escaping the step.
        QTest::newRow("not an exception class") << Thrower([] { throw 42; }) << ResumeNext::InternalError;
    }

    void failureAbandonsItsStatementOnly()
    {
        QFETCH(Thrower, fail);
        QFETCH(int, number);
        ResumeNext step;
        bool restOfStatement = false, nextStatement = false;
        step([&] {
            fail();
            restOfStatement = true;
        });
        step([&] { nextStatement = true; });
        QVERIFY(!restOfStatement);
        QVERIFY(nextStatement);
        QCOMPARE(step.lastError(), number);
    }

    void successLeavesTheNumberAndALaterFailureReplacesIt()
    {
        ResumeNext step;
        step([] { throw RuntimeError(RuntimeError::DialogCancelled, "cancelled"); });
        // A successful statement does not reset the number to zero.
        step([] {});
        QCOMPARE(step.lastError(), int(RuntimeError::DialogCancelled));
        step([] { throw RuntimeError(RuntimeError::FileNotFound, "missing"); });
        QCOMPARE(step.lastError(), int(RuntimeError::FileNotFound));
    }

    void testGivesItsCondition_data()
    {
        QTest::addColumn<bool>("condition");
        QTest::newRow("holds") << true;
        QTest::newRow("does not hold") << false;
    }

    void testGivesItsCondition()
    {
        QFETCH(bool, condition);
        ResumeNext step;
        QCOMPARE(step.test([&] { return condition; }), condition);
        QCOMPARE(step.lastError(), 0);
    }

    void failingTestIsAbandonedAndNeverEndsTheCommand()
    {
        ResumeNext step;
        bool ended = true;
        // The lambda stands in for a command body. A failed test yields false, so the early return
        // is not taken and the body goes on.
        [&] {
            if (step.test([]() -> bool { throw RuntimeError(RuntimeError::PathFileAccessError, "unreadable"); }))
                return;
            ended = false;
        }();
        QVERIFY(!ended);
        QCOMPARE(step.lastError(), int(RuntimeError::PathFileAccessError));
    }
};

QTEST_MAIN(TestResumeNext)
#include "tst_resumenext.moc"
