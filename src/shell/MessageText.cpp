#include "shell/MessageText.h"
#include "shell/NoticeLine.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVariant>

#include <algorithm>

namespace {

// The message as given, before its runs were broken, which a copy takes.
constexpr char kWholeText[] = "wholeText";
constexpr char kWholeInformative[] = "wholeInformativeText";
// A box that is laid out narrower than this would cut more than it shows.
constexpr int kLeastWidth = 120;

// The font the box's text label draws in; the box's own where it has none.
QFont TextFont(const QMessageBox *box)
{
    const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    return label ? label->font() : box->font();
}

void Copy(const QMessageBox *box)
{
    QString text = box->property(kWholeText).toString();
    const QString informative = box->property(kWholeInformative).toString();
    if (!informative.isEmpty())
        text += QStringLiteral("\n\n") + informative;
    QGuiApplication::clipboard()->setText(text);
}

} // namespace

namespace MessageText {

QString BreakLongRuns(const QString &text, const QFont &font, int width)
{
    width = std::max(width, 1);
    const QFontMetrics metrics(font);
    QString broken;
    broken.reserve(text.size());
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype to = from;
        while (to < text.size() && text[to] != QLatin1Char(' ') && text[to] != QLatin1Char('\n'))
            ++to;
        const QString run = text.mid(from, to - from);
        if (metrics.horizontalAdvance(run) > width)
            broken += NoticeLine::Lines(run, font, width, false).join(QLatin1Char('\n'));
        else
            broken += run;
        if (to < text.size())
            broken += text[to];
        from = to + 1;
    }
    return broken;
}

int SureWidth(const QMessageBox *box)
{
    const QScreen *screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 800;
    // A box is laid out as wide as its text needs, up to half the screen (at
    // most 500 px); only a wider text is wrapped, at that width or more.
    int width = std::min(screenWidth / 2, 500);
    const QStyle *style = box->style();
    const int spacing = std::max(style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing), 6);
    if (const QLayout *layout = box->layout()) {
        const QMargins margins = layout->contentsMargins();
        width -= margins.left() + margins.right();
    }
    // The icon, and the indent between it (or the box's edge) and the text.
    if (box->icon() != QMessageBox::NoIcon)
        width -= style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box) + spacing;
    width -= 16 + spacing;
    return std::max(width, kLeastWidth);
}

void Set(QMessageBox *box, const QString &text)
{
    // The box widens for its title too, up to the whole screen, and that
    // title only repeats the window's: it is shortened in its middle instead.
    const QFontMetrics titleMetrics(QApplication::font("QMdiSubWindowTitleBar"));
    box->setWindowTitle(
        titleMetrics.elidedText(box->windowTitle(), Qt::ElideMiddle, SureWidth(box)));
    box->setTextFormat(Qt::PlainText);
    box->setProperty(kWholeText, text);
    box->setText(BreakLongRuns(text, TextFont(box), SureWidth(box)));
    if (box->findChild<QShortcut *>(QStringLiteral("CopyMessage"), Qt::FindDirectChildrenOnly))
        return;
    auto *copy = new QShortcut(QKeySequence::Copy, box);
    copy->setObjectName(QStringLiteral("CopyMessage"));
    QObject::connect(copy, &QShortcut::activated, box, [box] { Copy(box); });
}

QString Whole(const QMessageBox *box)
{
    const QVariant whole = box->property(kWholeText);
    return whole.isValid() ? whole.toString() : box->text();
}

void Fit(QMessageBox *box)
{
    const QString informative = box->informativeText();
    if (!informative.isEmpty()) {
        box->setProperty(kWholeInformative, informative);
        box->setInformativeText(BreakLongRuns(informative, TextFont(box), SureWidth(box)));
    }
    Set(box, box->text());
}

void Warn(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, QString(), QMessageBox::Ok, parent);
    Set(&box, text);
    box.exec();
}

bool MayReplace(QWidget *parent, const QString &title, const QString &file)
{
    QMessageBox box(QMessageBox::Warning, title,
        QStringLiteral("%1 already exists. Replace it?").arg(QDir::toNativeSeparators(file)),
        QMessageBox::Save | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("ReplaceQuestion"));
    Fit(&box);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}

} // namespace MessageText
