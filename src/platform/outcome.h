#pragma once

#include <QString>
#include <utility>

// What a helper hands back when failing is one of its ordinary answers rather than a fault:
// success, or failure with the reason, worded for the user or the log. Errors that end an
// action are thrown instead.
class [[nodiscard]] TOutcome {
public:
    static TOutcome Success() { return TOutcome(true, {}); }
    static TOutcome Failure(QString reason) { return TOutcome(false, std::move(reason)); }

    explicit operator bool() const { return succeeded_; }
    // Empty on success.
    const QString& Reason() const { return reason_; }

private:
    TOutcome(bool succeeded, QString reason) : succeeded_(succeeded), reason_(std::move(reason)) {}

    bool succeeded_;
    QString reason_;
};
