#pragma once

#include "library/UsageWriteQueue.h"

#include <functional>
#include <vector>

// Holds usage writes until the test runs them, and their answers until the test delivers them,
// so a test decides when a write lands and when its answer reaches the store.
class ManualUsageWriteQueue : public UsageWriteQueue {
public:
    void writeLater(Write write, Completion completion) override {
        m_queued.push_back({std::move(write), std::move(completion)});
        ++m_queuedTotal;
        if (onQueued)
            onQueued();
    }

    // Like the writer thread: earlier writes land first, their answers still arrive later.
    std::optional<QString> writeNow(Write write) override {
        runWrites();
        return write();
    }

    void runWrites() {
        for (Queued& queued : m_queued)
            m_answers.push_back({std::move(queued.completion), queued.write()});
        m_queued.clear();
    }

    void deliverAnswers() {
        std::vector<Answer> answers = std::move(m_answers);
        m_answers.clear();
        for (Answer& answer : answers)
            answer.completion(answer.result);
    }

    void finishAll() {
        runWrites();
        deliverAnswers();
    }

    int queuedTotal() const { return m_queuedTotal; }

    std::function<void()> onQueued;

private:
    struct Queued {
        Write write;
        Completion completion;
    };
    struct Answer {
        Completion completion;
        std::optional<QString> result;
    };
    std::vector<Queued> m_queued;
    std::vector<Answer> m_answers;
    int m_queuedTotal = 0;
};
