#pragma once

// The store of remembered answers of message boxes and questions, addressed
// by a short key per question. Answers of scope 0 are saved in
// "Preferences/UserPreferredAnswers.dat" (settings group "DialogUtil");
// answers of any other scope last until the program ends. Main thread only.

#include <QtCore/QByteArray>

#include <optional>

class TAutoSetting;

struct TStoredAnswer
{
    std::optional<int> value;
    int scope = 0;
};

std::optional<TStoredAnswer> LookupPreferredAnswer(const QByteArray& key);
// Inserts or replaces the entry when it differs and marks the group changed.
void StorePreferredAnswer(const QByteArray& key, int value, int scope);
// Removes the entry when present and marks the group changed.
void ForgetPreferredAnswer(const QByteArray& key);

// The one reader and writer of "Preferences/UserPreferredAnswers.dat":
// archive root "UserPreferredAnswers", section "bas" holding "upa".
TAutoSetting& PreferredAnswersGroup();
