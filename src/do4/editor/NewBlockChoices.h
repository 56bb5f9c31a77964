#pragma once

#include <QString>

#include <array>

// What the add-block dialog offers and what it hands to the editor: the
// chosen type (the entry's index) and the name, with each type's default name.
class NewBlockChoices
{
public:
    static constexpr int kEntries = 11;
    static constexpr const char *kTitle = "Add New Block";

    // The popup's entry texts; entry i adds a block of type i.
    static const std::array<const char *, kEntries> kEntryText;
    // The name an entry puts into the name field; empty for START, which
    // leaves the name as it is.
    static QString DefaultName(int index);
    // START is listed but never added, so a program keeps one start.
    static bool CanAdd(int index) { return index >= 0 && index < kEntries && index != 3; }

    // The dialog as it opens: a POSE block named "POSE XXX".
    int mAddType = 0;
    QString mAddName = DefaultName(0);

    // BlockPM_Change: the type chosen and the name it brings.
    void ChooseType(int index);
    // NameEF_TextChange.
    void SetName(const QString &name) { mAddName = name; }
    // Add is offered while the chosen type can be added and the name can be
    // stored in a block.
    bool AddEnabled() const { return CanAdd(mAddType) && Problem().isEmpty(); }
    // Why the name cannot be stored ("" when it can).
    QString Problem() const { return NameProblem(mAddName); }
    static QString NameProblem(const QString &name);
};
