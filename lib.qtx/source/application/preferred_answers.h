#pragma once

// The process-wide store of preferred answers: what the user chose in the
// "Don't show this message again" boxes of questions and warnings, addressed
// by a short key per question. Answers of scope 0 are saved in
// "Preferences/UserPreferredAnswers.dat" (group "UserPreferredAnswers", area
// "DialogUtil"); answers of any other scope last until the program quits.
// Main thread only; no lock.

#include <QtCore/QByteArray>

#include <cstdint>

class QWidget;
class TArchiveDeserializer;
class TArchiveSerializer;
class TAutoSetting;

struct TStoredAnswer
{
    int64_t answer = 0;
    bool present = false;
    int32_t scope = 0; // 0: kept across runs; other values: this run only
};

// Answer 0, not present, scope 0 for an unknown key.
TStoredAnswer GetPreferredAnswer(const QByteArray& key);
// Stores a new or different answer and marks the group changed. An equal
// answer changes nothing, except that a lasting answer replaces a session one
// so that it gets saved.
void SetPreferredAnswer(const QByteArray& key, int answer, int scope);
void RemovePreferredAnswer(const QByteArray& key);
// Empties the store ("Reset Default Answers"); an empty store stays unmarked.
void ResetPreferredAnswers();

// The group's archive operations: section "upa" with "cnt", then per entry i
// "key" i and section "val" i holding "opt" (the answer) when present. Only
// answers of scope 0 are written, in key order; nothing at all when none.
// Reading replaces the store and answers whether "upa" existed.
bool ReadPreferredAnswers(TArchiveDeserializer& reader);
void WritePreferredAnswers(TArchiveSerializer& writer);
TAutoSetting& PreferredAnswersGroup();

// Ticking the widget (a question box's check box) later shows the hint of
// ShowPreferredAnswersInfo through the application's slot.
void ConnectPreferredAnswersInfo(QWidget* widget);
// Tells where answers are reset, once per tick and not while it is shown.
void ShowPreferredAnswersInfo(bool checked);
