#pragma once

// The run log in the order of a run's steps. A step that finishes later than the walk goes on (a
// copy in flight) is given a place in the log when it begins and fills it when it ends; the
// walk's own lines go behind every place still open. Lines go out to the shared log
// (SyncProgress.RunLog) as soon as nothing before them is open, so the log reads as if every
// step had been made one after the other.

#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace varnholt {

// Where the lines of a step go: the shared log, a run's log, or the place of one copy.
class LineSink {
public:
    // Takes one line, without its line end.
    virtual void Add(std::string_view line) = 0;

protected:
    ~LineSink() = default;
};

// The shared log itself: for what is written outside a run's walk.
LineSink& SharedRunLog();

class RunLog final : public LineSink {
public:
    // The lines of one step that finishes later, written by the thread that carries it out.
    class Place final : public LineSink {
    public:
        void Add(std::string_view line) override;
        // Forgets the lines so far: the try they told of counts for nothing.
        void Clear() { Lines.clear(); }

    private:
        friend class RunLog;
        std::string Lines;
        bool Open = true;
    };

    RunLog() = default;
    // What a walk cut short by an exception left open still reaches the shared log.
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // A place for the lines of a step that begins now. Walk thread only.
    Place& Hold();
    // The step of the place has ended: its lines, and every line after them before which
    // nothing is open any more, go out. Any thread; the place is not to be used again.
    void Fill(Place& place);
    // A line of the walk: out at once, or behind the places still open.
    void Add(std::string_view line) override;

private:
    std::mutex Guard;
    std::deque<Place> Places;
};

} // namespace varnholt
