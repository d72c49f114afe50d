#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "desktop/confirm_bubble.h"

namespace verdany::test {

// A yes/no bubble that answers every question at once, as the test sets it.
struct AnsweringConfirm : ConfirmBubble {
    void ask(const ConfirmQuestion& question, std::function<void(bool)> reply) override {
        questions.push_back(question);
        reply(answerWith);
    }
    bool waiting() const override { return false; }
    void answer(bool) override {}
    std::vector<ConfirmQuestion> questions;
    bool answerWith = false;
};

// A yes/no bubble whose question waits until the test or the garden answers it, or a cancel answers no.
struct WaitingConfirm : ConfirmBubble {
    void ask(const ConfirmQuestion& question, std::function<void(bool)> reply) override {
        asked.push_back(question);
        pending = std::move(reply);
    }
    void answer(bool yes) override {
        if (auto reply = std::exchange(pending, nullptr)) reply(yes);
    }
    bool waiting() const override { return pending != nullptr; }
    std::vector<ConfirmQuestion> asked;
    std::function<void(bool)> pending;
};

}  // namespace verdany::test
