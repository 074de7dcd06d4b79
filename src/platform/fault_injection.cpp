// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fault_injection.h"

#include <array>
#include <atomic>

namespace varnholt::platform {
namespace {

struct Fault {
    std::atomic<bool> Armed{false};
    std::atomic<int> PassCalls{0};
    std::atomic<int> FailCalls{0};
    std::atomic<int> Error{0};
    // Set only while nothing runs (by a test between runs); run by the one call that finds
    // the passing calls used up, whichever thread makes it.
    std::function<void()> Action;
    std::atomic<bool> HasAction{false};
    std::atomic<int> ActionCalls{0};
};

std::array<Fault, static_cast<int>(FaultPoint::Count)> Faults;

} // namespace

void InjectFault(FaultPoint point, std::errc error, int passCalls, int failCalls) {
    Fault& fault = Faults[static_cast<int>(point)];
    fault.Error = static_cast<int>(error);
    fault.PassCalls = passCalls;
    fault.FailCalls = failCalls;
    fault.HasAction = false;
    fault.Armed = true;
}

void InjectAction(FaultPoint point, std::function<void()> action, int passCalls, int times) {
    Fault& fault = Faults[static_cast<int>(point)];
    fault.Action = std::move(action);
    fault.ActionCalls = times;
    fault.HasAction = true;
    fault.PassCalls = passCalls;
    fault.Armed = true;
}

void ClearFaults() {
    for (Fault& fault : Faults) {
        fault.Armed = false;
        fault.HasAction = false;
        fault.Action = nullptr;
    }
}

std::error_code CheckFault(FaultPoint point) {
    Fault& fault = Faults[static_cast<int>(point)];
    if (!fault.Armed.load(std::memory_order_relaxed))
        return {};
    const int passing = fault.PassCalls.fetch_sub(1);
    if (passing > 0)
        return {};
    if (fault.HasAction) {
        // Counted down in one step: two threads that meet the last call run the action once.
        int left = fault.ActionCalls.load();
        while (left > 0 && !fault.ActionCalls.compare_exchange_weak(left, left - 1)) {
        }
        if (left == 1)
            fault.Armed = false;
        if (left != 0)
            fault.Action();
        return {};
    }
    int failing = fault.FailCalls.load();
    if (failing == 0)
        return {};
    if (failing > 0)
        fault.FailCalls.fetch_sub(1);
    return std::error_code(fault.Error, std::generic_category());
}

} // namespace varnholt::platform
