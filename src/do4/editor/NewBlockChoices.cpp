/*
 * Holds the add-block dialog's tables, each indexed by block type: the popup texts and the default
 * names. It also holds the choice state that picking a type updates. Whether a name can be stored
 * is asked of CardFieldText for the block-name field.
 */
#include "do4/editor/NewBlockChoices.h"

#include "common/CardFieldText.h"
#include "do4/model/MEditClass.h"

const std::array<const char *, NewBlockChoices::kEntries> NewBlockChoices::kEntryText = {
    "Pose Block (0)",
    "Conditional branch Block (1)",
    "Calculation Block (2)",
    "Start Block (3)",
    "End Block (4)",
    "Execute file Block (5)",
    "Play sound file Block (6)",
    "Read file Block (7)",
    "Write file Block (8)",
    "Comment Block (9)",
    "Wait Block (10)",
};

QString NewBlockChoices::DefaultName(int index)
{
    // The blanks belong to the names.
    static const std::array<const char *, kEntries> names = {
        "POSE XXX",
        "$$ Compare  $$",
        "%  Calc  %",
        "",
        "   END   ",
        "&& Call && ",
        " <<  SOUND  >> ",
        " [[  Read data  ]]",
        " [[  Write data  ]]",
        "//COMMENT//",
        "(( Wait ))",
    };
    // An index outside 0..kEntries-1 gives an empty name.
    return index >= 0 && index < kEntries ? QString::fromLatin1(names[index]) : QString();
}

void NewBlockChoices::ChooseType(int index)
{
    if (index < 0 || index >= kEntries)
        return;
    mAddType = index;
    // Choosing START, which CanAdd refuses, records the type but leaves mAddName as it was.
    if (CanAdd(index))
        mAddName = DefaultName(index);
}

QString NewBlockChoices::NameProblem(const QString &name)
{
    return CardFieldText::Problem(CardField::BlockName, name);
}
