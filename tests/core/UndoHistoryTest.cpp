#include "core/UndoHistory.h"

#include "core/Command.h"
#include "core/FcState.h"

#include "EditingFixture.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A command of a given estimate over states of the given files; it records
// its undo and redo calls in a shared log.
class FakeCommand : public Command {
public:
    FakeCommand(std::string name, MemSize size, std::vector<int> files, std::vector<std::string>* log,
                int* alive = nullptr)
        : m_name(std::move(name)), m_size(size), m_log(log), m_alive(alive)
    {
        for (int f : files)
            m_state.add(FileState(f, 0));
        if (m_alive)
            ++*m_alive;
    }
    ~FakeCommand() override
    {
        if (m_alive)
            --*m_alive;
    }
    MemSize memSize() const override { return m_size; }
    bool execute() override { return true; }
    void undo() override { m_log->push_back("undo " + m_name); }
    void redo() override { m_log->push_back("redo " + m_name); }
    FcState* state() override { return &m_state; }

private:
    std::string m_name;
    MemSize m_size;
    FcState m_state;
    std::vector<std::string>* m_log;
    int* m_alive;
};

class UndoHistoryTest : public EditingTest {
protected:
    UndoHistory* history = UndoHistory::Instance();
    std::vector<std::string> log;

    void add(const std::string& name, MemSize size, std::vector<int> files = {0})
    {
        history->add(new FakeCommand(name, size, std::move(files), &log));
    }
    MemSize sum() const
    {
        MemSize total = 0;
        for (const auto& c : history->commands())
            total += c->memSize();
        return total;
    }
};

// The oldest command goes only when both limits are exceeded, one per add.
TEST_F(UndoHistoryTest, LimitsAreTenCommandsAndOneHundredMebibytes)
{
    const MemSize limit = UndoHistory::MaxMemSize;
    EXPECT_EQ(limit, 104857600);
    for (int i = 0; i < 10; ++i)
        add("c" + std::to_string(i), limit / 10);
    add("c10", 0); // 11 commands, exactly at the limit
    EXPECT_EQ(history->count(), 11u);
    EXPECT_EQ(history->usedMemSize(), limit);
    add("c11", 1); // one byte more
    EXPECT_EQ(history->count(), 11u);
    EXPECT_EQ(history->usedMemSize(), limit + 1 - limit / 10);

    history->clear();
    for (int i = 0; i < 10; ++i)
        add("big", limit); // ten far above the limit stay
    EXPECT_EQ(history->count(), 10u);
    add("big", limit);
    add("big", limit);
    EXPECT_EQ(history->count(), 10u);
    EXPECT_EQ(history->usedMemSize(), sum());
}

TEST_F(UndoHistoryTest, UndoRedoAndANewCommandAfterUndos)
{
    EXPECT_FALSE(history->canUndo());
    history->undo();
    history->redo();
    EXPECT_TRUE(log.empty());
    add("a", 10);
    add("b", 20);
    add("c", 30);
    history->undo();
    history->undo();
    EXPECT_TRUE(history->canRedo());
    history->redo();
    EXPECT_EQ(log, (std::vector<std::string>{"undo c", "undo b", "redo b"}));
    add("d", 40); // c goes: it can no longer be redone
    EXPECT_FALSE(history->canRedo());
    EXPECT_EQ(history->count(), 3u);
    EXPECT_EQ(history->usedMemSize(), 70);
    history->redo();
    EXPECT_EQ(log.size(), 3u);

    history->clear();
    EXPECT_FALSE(history->canUndo());
    EXPECT_FALSE(history->canRedo());
    EXPECT_EQ(history->usedMemSize(), 0);
}

// Commands that have nothing left to restore leave; one at the position moves
// it on, so the next redo performs the command after it.
TEST_F(UndoHistoryTest, RemoveStateDropsEmptiedCommands)
{
    add("a", 10, {0, 1});
    add("b", 20, {1});
    add("c", 30, {2});
    history->undo();
    history->undo(); // position at b
    log.clear();
    history->removeState(1, true);
    EXPECT_EQ(history->count(), 2u);
    EXPECT_EQ(history->usedMemSize(), 40);
    EXPECT_EQ(history->doneCount(), 1u);
    history->redo();
    EXPECT_EQ(log, (std::vector<std::string>{"redo c"}));
    EXPECT_EQ(history->commands().front()->state()->size(), 1u);
}

TEST_F(UndoHistoryTest, CommandsAreFreedWhenTheyLeave)
{
    int alive = 0;
    history->add(new FakeCommand("a", 1, {0}, &log, &alive));
    history->add(new FakeCommand("b", 1, {1}, &log, &alive));
    history->undo();
    history->add(new FakeCommand("c", 1, {1}, &log, &alive));
    EXPECT_EQ(alive, 2);
    history->removeState(0, true);
    EXPECT_EQ(alive, 1);
    UndoHistory::Destroy();
    EXPECT_EQ(alive, 0);
    history = UndoHistory::Instance();
}

// A command that did something, did nothing, or threw in its execute.
enum class Outcome { Did, DidNothing, Threw };

class RanCommand : public FakeCommand {
public:
    RanCommand(Outcome outcome, std::vector<std::string>* log, int* alive)
        : FakeCommand("new", 5, {2}, log, alive), m_outcome(outcome), m_log(log)
    {
    }
    bool execute() override
    {
        m_log->push_back("execute new");
        if (m_outcome == Outcome::Threw)
            throw std::runtime_error("no memory");
        return m_outcome == Outcome::Did;
    }

private:
    Outcome m_outcome;
    std::vector<std::string>* m_log;
};

// Submitted after an undo: a command that did something is kept and the undone
// command goes; one that did nothing or threw is freed, and what could be
// redone still can.
TEST_F(UndoHistoryTest, SubmitRunsTheCommandOnceAndKeepsItOnlyWhenItDidSomething)
{
    const struct Case {
        const char* name;
        Outcome outcome;
        bool kept;
    } cases[] = {
        {"did something", Outcome::Did, true},
        {"did nothing", Outcome::DidNothing, false},
        {"threw", Outcome::Threw, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history->clear();
        log.clear();
        int alive = 0;
        history->add(new FakeCommand("a", 1, {0}, &log, &alive));
        history->add(new FakeCommand("b", 1, {1}, &log, &alive));
        history->undo();
        auto command = std::make_unique<RanCommand>(c.outcome, &log, &alive);
        bool result = false;
        if (c.outcome == Outcome::Threw)
            EXPECT_THROW(history->submit(std::move(command)), std::runtime_error);
        else
            result = history->submit(std::move(command));
        EXPECT_EQ(result, c.kept);
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(history->count(), 2u);
        EXPECT_EQ(history->canRedo(), !c.kept);
        EXPECT_EQ(history->usedMemSize(), c.kept ? MemSize(6) : MemSize(2));
        EXPECT_EQ(history->usedMemSize(), sum());
        EXPECT_EQ(log, (std::vector<std::string>{"undo b", "execute new"}));
        history->undo();
        EXPECT_EQ(log.back(), c.kept ? "undo new" : "undo a");
    }
}

TEST(CommandWithoutUndoTest, KeepsNothing)
{
    struct Action : CommandWithoutUndo {
        int runs = 0;
        bool execute() override { return ++runs > 0; }
    } action;
    EXPECT_EQ(action.memSize(), 0);
    EXPECT_EQ(action.state(), nullptr);
    action.undo();
    action.redo();
    EXPECT_EQ(action.runs, 0);
}

} // namespace
