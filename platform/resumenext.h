#pragma once

#include "runtimeerror.h"

#include <new>
#include <utility>

// Statement-level error handling for a command: constructing it arms it with the last error
// number 0. Each statement runs through it; one that fails is abandoned at the point of
// failure, its error number becomes the last error number, and the command goes on with its
// next statement. Statements that succeed leave the number alone.
//
//     ResumeNext step;
//     step([&] { CommonDialog1->ShowOpen(); });
//     if (step.test([&] { return CommonDialog1->FileName().isEmpty(); }))
//         return;
class ResumeNext
{
public:
    // A failure that carries no number of its own is a fault in the program rather than in
    // what the user chose; it still must not escape a command, and gets the classic number
    // for an internal error so that it is never mistaken for a cancelled dialog.
    static constexpr int InternalError = 51;

    template<typename Statement>
    void operator()(Statement &&statement) noexcept
    {
        try {
            std::forward<Statement>(statement)();
        } catch (const RuntimeError &error) {
            m_lastError = error.number();
        } catch (const std::bad_alloc &) {
            m_lastError = RuntimeError::OutOfMemory;
        } catch (...) {
            m_lastError = InternalError;
        }
    }

    // A test is a statement of its own: when the read inside it fails, the test is abandoned
    // and gives false, so a test that cannot be made never ends the command.
    template<typename Condition>
    bool test(Condition &&condition) noexcept
    {
        bool holds = false;
        (*this)([&] { holds = static_cast<bool>(std::forward<Condition>(condition)()); });
        return holds;
    }

    int lastError() const noexcept { return m_lastError; }

private:
    int m_lastError = 0;
};
