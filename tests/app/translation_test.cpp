// The window in another language: the German translation as a German desktop loads it, the
// translation file kept in step with the sources, and a walk over everything the window shows
// under a marked translation, which finds any text that does not pass through it.
#include "apptestfixture.h"
#include "mdmessagebar.h"
#include "mdprefscontroller.h"
#include "mdtranslations.h"
#include "sampledata.h"

#include "data/mddatalayer.h"
#include "platform/httpclient.h"
#include "platform/mdstatustext.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "viewmodels/mdoutlineitem.h"
#include "views/mddatacontroller.h"
#include "views/mdmenucontroller.h"
#include "views/mdpopover.h"
#include "views/mdsegmentedcontrol.h"
#include "views/mdstatepane.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// This executable reads the window as a German user does: the locale is set before Qt starts,
// since QLocale::system() reads it once, whatever locale the run has.
[[maybe_unused]] const bool s_german = [] {
    // These run in a namespace-scope initializer, before main and so before QCoreApplication
    // exists. LANGUAGE is cleared so a language list inherited from the run's environment cannot
    // take precedence.
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    qunsetenv("LANGUAGE");
    return true;
}();

// Days of sample reports imported for the tests that need sales.
constexpr int kDays = 75;
// Bracket characters that the window's own texts do not contain. They wrap each source text in the
// marked translation.
const QString kOpen = QStringLiteral("\u27e6");
const QString kClose = QStringLiteral("\u27e7");

// One <message> of a Qt .ts file, with the name of the context it sits in.
struct TsMessage
{
    QString context;
    QString source;
    QString comment;
    QStringList translations; // one, or one per plural form
    // True when the message has plural forms, so its translation holds one <numerusform> per form.
    bool numerus = false;
    // True when the <translation> element is marked type="unfinished".
    bool unfinished = false;
};

// A streaming read: the last <name> seen is stamped on each following message. A message is
// appended only when its <translation> is read, after its source and comment, so a message without
// a translation is dropped. A file that cannot be opened yields an empty list, which callers
// assert against.
QList<TsMessage> readTs(const QString &path)
{
    QList<TsMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            message = TsMessage();
            message.context = context;
            message.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            message.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            if (message.numerus) {
                // Reads each <numerusform> child until the end of <translation>, one string per
                // plural form.
                while (xml.readNextStartElement())
                    message.translations << xml.readElementText();
            } else {
                message.translations << xml.readElementText();
            }
            messages << message;
        }
    }
    return messages;
}

QString key(const TsMessage &message)
{
    // Context, source and comment together tell messages apart. The same source in two contexts,
    // or with two comments, gives two keys.
    return message.context + QLatin1Char('|') + message.source + QLatin1Char('|') + message.comment;
}

// Both output channels are merged so a failure message includes stderr. The tool runs in the
// source tree, so paths relative to it resolve. Returns false on a timeout after 120 s, a crash or
// a non-zero exit code. In every case the output read so far is stored.
bool runTool(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(QStringLiteral(MARDEL_SOURCE_DIR));
    process.start(program, arguments);
    const bool done = process.waitForFinished(120000);
    *output = QString::fromLocal8Bit(process.readAll());
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A translation in which every text is its source between markers, compiled to a .qm file in the
// folder; empty when lrelease failed.
QString markedTranslation(const QString &folder)
{
    // Built from the committed file, so it covers exactly the messages that file has. Each message
    // gets its own <context> element with the context name repeated.
    const QString ts = folder + QStringLiteral("/marked.ts");
    QFile file(ts);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QXmlStreamWriter xml(&file);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("TS"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    xml.writeAttribute(QStringLiteral("language"), QStringLiteral("de_DE"));
    for (const TsMessage &message : readTs(QStringLiteral(MARDEL_TS_FILE))) {
        xml.writeStartElement(QStringLiteral("context"));
        xml.writeTextElement(QStringLiteral("name"), message.context);
        xml.writeStartElement(QStringLiteral("message"));
        if (message.numerus)
            xml.writeAttribute(QStringLiteral("numerus"), QStringLiteral("yes"));
        xml.writeTextElement(QStringLiteral("source"), message.source);
        if (!message.comment.isEmpty())
            xml.writeTextElement(QStringLiteral("comment"), message.comment);
        // For example, "&File" becomes "⟦&File⟧", which the marked-window test checks after
        // installing the result.
        const QString marked = kOpen + message.source + kClose;
        // German has two plural forms, so numerus messages get two forms, both the same marked
        // source.
        if (message.numerus) {
            xml.writeStartElement(QStringLiteral("translation"));
            xml.writeTextElement(QStringLiteral("numerusform"), marked);
            xml.writeTextElement(QStringLiteral("numerusform"), marked);
            xml.writeEndElement();
        } else {
            xml.writeTextElement(QStringLiteral("translation"), marked);
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    file.close();
    const QString qm = folder + QStringLiteral("/marked.qm");
    QString output;
    // Failure is reported here with lrelease's output. The caller only sees an empty path and
    // asserts on it.
    if (!runTool(QStringLiteral(MARDEL_LRELEASE), {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qm}, &output)) {
        ADD_FAILURE() << "lrelease: " << output.toStdString();
        return QString();
    }
    return qm;
}

// Collects every text the window shows, and keeps those that did not come through the marked
// translation. Data (names of products, dates, numbers, currency codes) is no text of the window.
class TextWalk
{
public:
    // The month and day names of both the default and the system locale are added as data, long
    // and short, in their standalone forms too. Dates shown by the window then do not count as
    // untranslated text.
    explicit TextWalk(QStringList data)
    {
        for (const QLocale &locale : {QLocale(), QLocale::system()}) {
            for (int month = 1; month <= 12; ++month) {
                for (auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                    data << locale.monthName(month, format) << locale.standaloneMonthName(month, format);
                    if (month <= 7)
                        data << locale.dayName(month, format) << locale.standaloneDayName(month, format);
                }
            }
        }
        // The product's own name, and the folders of the test home that the preferences show.
        data << QStringLiteral("Mardel") << Paths::downloadsFolder() << QFileInfo(Paths::downloadsFolder()).fileName();
        // Empty names are dropped so that the pattern has no empty alternative.
        data.removeAll(QString());
        // Longest first, each a whole word.
        std::sort(data.begin(), data.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        // Runs after the sort and keeps first occurrences, so the longest-first order holds.
        data.removeDuplicates();
        QStringList alternatives;
        for (const QString &name : std::as_const(data))
            alternatives << QRegularExpression::escape(name);
        // The names are escaped so their punctuation is literal. The lookarounds make each name
        // match only as a whole word, so "Mai" is not taken out of "Maier".
        m_data.setPattern(QStringLiteral("(?<!\\w)(%1)(?!\\w)").arg(alternatives.join(QLatin1Char('|'))));
    }

    // Removes everything that may legitimately be untranslated; any letter still left records the
    // text with its place. Each call counts as seen, empty texts included.
    void text(const QString &text, const QString &where)
    {
        QString rest = text;
        // Marked texts may hold marked texts (an argument): take them out from the inside.
        static const QRegularExpression marked(QStringLiteral("\u27e6[^\u27e6\u27e7]*\u27e7"));
        // Each pass removes only innermost pairs, those with no bracket inside. For example, "⟦a
        // ⟦b⟧ c⟧" loses "⟦b⟧" in pass one, "⟦a  c⟧" in pass two, and pass three changes nothing,
        // which ends the loop.
        for (QString before; before != rest;) {
            before = rest;
            rest.remove(marked);
        }
        // HTML tags and named entities from rich-text labels and tooltips.
        static const QRegularExpression markup(QStringLiteral("<[^>]*>|&[a-z]+;"));
        rest.remove(markup);
        rest.remove(m_data);
        // Currency and country codes, and the shortcuts that tooltips name ("Ctrl+3").
        static const QRegularExpression codes(QStringLiteral("\\b[A-Z]{2,3}\\b|\\b(\\w+\\+)+\\w+\\b"));
        rest.remove(codes);
        if (std::any_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isLetter(); }))
            m_escapes.insert(QStringLiteral("%1: \u201c%2\u201d").arg(where, text));
        ++m_seen;
    }

    // The texts of the widget and all its children, their actions and their tables' headings.
    void widgetTree(QWidget *root, const QString &where)
    {
        // findChildren searches recursively, so the walk reaches every descendant. The root is put
        // in front so its own texts count too.
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (QWidget *widget : widgets) {
            // The place names the walk's label and the widget's class, so a report points to the
            // kind of widget that holds the text.
            const QString at = where + QLatin1Char(' ') + QString::fromLatin1(widget->metaObject()->className());
            // Only top-level windows show a title.
            if (widget->isWindow())
                text(widget->windowTitle(), at + QStringLiteral(" title"));
            text(widget->toolTip(), at + QStringLiteral(" tooltip"));
            if (auto *label = qobject_cast<QLabel *>(widget))
                text(label->text(), at);
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                text(button->text(), at);
            if (auto *group = qobject_cast<QGroupBox *>(widget))
                text(group->title(), at);
            if (auto *edit = qobject_cast<QLineEdit *>(widget))
                text(edit->placeholderText(), at + QStringLiteral(" placeholder"));
            if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                for (int i = 0; i < combo->count(); ++i)
                    text(combo->itemText(i), at + QStringLiteral(" item"));
            }
            if (auto *segments = qobject_cast<MDSegmentedControl *>(widget)) {
                for (int i = 0; i < segments->count(); ++i)
                    text(segments->title(i), at + QStringLiteral(" segment"));
            }
            if (auto *menu = qobject_cast<QMenu *>(widget))
                text(menu->title(), at);
            if (auto *state = qobject_cast<MDStatePane *>(widget)) {
                text(state->title(), at);
                text(state->text(), at);
            }
            // Both the display text and the tooltip of each horizontal heading are read from the
            // model, not from the header widget.
            if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
                const QAbstractItemModel *model = view->model();
                for (int column = 0; column < model->columnCount(); ++column) {
                    text(model->headerData(column, Qt::Horizontal).toString(), at + QStringLiteral(" heading"));
                    text(model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(),
                         at + QStringLiteral(" heading tooltip"));
                }
            }
            for (QAction *action : widget->actions()) {
                // Separators carry no text and are skipped.
                if (action->isSeparator())
                    continue;
                text(action->text(), at + QStringLiteral(" action"));
                text(action->toolTip(), at + QStringLiteral(" action tooltip"));
            }
        }
    }

    int seen() const { return m_seen; }
    QStringList escapes() const
    {
        // Sorted so that the failure message lists escapes in a stable order.
        QStringList list(m_escapes.cbegin(), m_escapes.cend());
        list.sort();
        return list;
    }

private:
    // One pattern holding every data name as a whole-word alternative, built once in the
    // constructor.
    QRegularExpression m_data;
    QSet<QString> m_escapes;
    int m_seen = 0;
};

// The names the database gives: products, storefronts, countries, categories and charts.
QStringList dataNames(const MDDataLayer &data)
{
    QStringList names;
    // Each product's chart names are gathered together with the product itself.
    for (const MDApplication &product : data.references().allSaleItems()) {
        names << product.name();
        for (const MDTop &top : data.store().topsForApplication(product.identifier()))
            names << top.name();
    }
    for (const MDStore &store : data.references().stores())
        names << store.name();
    for (const MDPop &pop : data.references().pops())
        names << pop.name();
    for (const MDCountry &country : data.references().countries())
        names << country.name();
    for (const MDCategory &category : data.references().categories())
        names << category.name();
    return names;
}

// The texts of the menu bar's top-level actions, with their accelerator ampersands kept.
QStringList menuTitles(QMenuBar *bar)
{
    QStringList titles;
    for (const QAction *action : bar->actions())
        titles << action->text();
    return titles;
}

// The letters after "&" in the texts, lower-cased; a letter that comes twice is a clash.
QStringList clashingAccelerators(const QStringList &texts)
{
    QStringList seen;
    QStringList clashes;
    for (const QString &text : texts) {
        // "&&" is a literal ampersand, so it is replaced by two characters of the same length.
        // Positions stay aligned with the original text. For example, "Save && &Quit" becomes
        // "Save __ &Quit", the marker is at 8, and the letter is "q".
        const qsizetype at = QString(text).replace(QStringLiteral("&&"), QStringLiteral("__")).indexOf(QLatin1Char('&'));
        // Texts with no accelerator, or with a trailing "&", are skipped.
        if (at < 0 || at + 1 >= text.size())
            continue;
        const QString letter = text.mid(at + 1, 1).toLower();
        // Only later texts with a letter already used are reported; the first holder of the letter
        // is not.
        if (seen.contains(letter))
            clashes << text;
        seen << letter;
    }
    return clashes;
}

QStringList placeholders(const QString &text)
{
    // Matches %n and numbered placeholders such as %1 or %12. The list is sorted, so a translation
    // that reorders "%1 of %2" as "%2 von %1" still compares equal, while a missing or extra
    // placeholder does not.
    static const QRegularExpression placeholder(QStringLiteral("%(n|\\d+)"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

int acceleratorCount(const QString &text)
{
    // "&&" is removed before counting, so "Save && &Quit" counts 1.
    return int(QString(text).remove(QStringLiteral("&&")).count(QLatin1Char('&')));
}

} // namespace

// The committed translation: complete, and in step with the sources.
TEST(TranslationFile, GermanIsCompleteAndKeepsPlaceholdersAndAccelerators)
{
    // For numerus messages, each plural form is checked on its own against the one source.
    const QList<TsMessage> messages = readTs(QStringLiteral(MARDEL_TS_FILE));
    ASSERT_FALSE(messages.isEmpty());
    for (const TsMessage &message : messages) {
        SCOPED_TRACE(key(message).toStdString());
        EXPECT_FALSE(message.unfinished);
        ASSERT_FALSE(message.translations.isEmpty());
        for (const QString &translation : message.translations) {
            EXPECT_FALSE(translation.trimmed().isEmpty());
            EXPECT_EQ(placeholders(translation), placeholders(message.source));
            EXPECT_EQ(acceleratorCount(translation), acceleratorCount(message.source));
        }
    }
}

// lupdate over the sources finds no text the committed file lacks, and none it has goes away:
// a string added or changed in the code without "cmake --build build --target lupdate" fails here.
TEST(TranslationFile, LupdateOfTheSourcesChangesNothing)
{
    // lupdate runs on a copy, so the committed file is never changed by the test.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString copy = folder.filePath(QStringLiteral("mardel_de.ts"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MARDEL_TS_FILE), copy));
    // -no-obsolete drops messages no longer in the sources, so they show up as gone.
    // MARDEL_LUPDATE_SOURCES is a comma-separated list that becomes one argument per entry.
    QStringList arguments{QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none")};
    arguments << QStringLiteral(MARDEL_LUPDATE_SOURCES).split(QLatin1Char(',')) << QStringLiteral("-ts") << copy;
    QString output;
    ASSERT_TRUE(runTool(QStringLiteral(MARDEL_LUPDATE), arguments, &output)) << output.toStdString();

    QSet<QString> committed;
    for (const TsMessage &message : readTs(QStringLiteral(MARDEL_TS_FILE)))
        committed.insert(key(message));
    QStringList added;
    QSet<QString> updated;
    // New messages come back from lupdate as unfinished translations, which readTs still reads, so
    // they appear here as added.
    for (const TsMessage &message : readTs(copy)) {
        updated.insert(key(message));
        if (!committed.contains(key(message)))
            added << key(message);
    }
    QStringList gone;
    for (const QString &message : committed)
        if (!updated.contains(message))
            gone << message;
    EXPECT_TRUE(added.isEmpty()) << "new in the sources: " << added.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(gone.isEmpty()) << "no longer in the sources: " << gone.join(QStringLiteral("\n")).toStdString();
}

class GermanWindow : public AppTest
{
protected:
    // The locale check relies on the environment set in s_german. The translations are installed
    // after the base setup.
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_EQ(QLocale::system().language(), QLocale::German);
        ASSERT_TRUE(MDTranslations::install());
    }
    void TearDown() override
    {
        AppTest::TearDown();
        // The translators are removed after the base teardown, so they stay installed while the
        // application shuts down.
        MDTranslations::remove();
    }
};

// A new German user: the menus, the empty window and its buttons, and Qt's own buttons.
TEST_F(GermanWindow, EmptyHomeSpeaksGerman)
{
    delegate = launchApplication();
    ASSERT_NE(delegate, nullptr);
    QMenuBar *bar = delegate->mainWindow()->menuBar();
    // The titles keep their accelerators, and none of the four may share a letter.
    EXPECT_EQ(menuTitles(bar), QStringList({"&Datei", "&Bearbeiten", "&Store", "&Hilfe"}));
    EXPECT_TRUE(clashingAccelerators(menuTitles(bar)).isEmpty());
    // Each top-level action is expected to carry a menu; its item texts, without separators, are
    // checked for clashing accelerator letters.
    for (const QAction *menuAction : bar->actions()) {
        QStringList items;
        for (const QAction *action : menuAction->menu()->actions())
            if (!action->isSeparator())
                items << action->text();
        EXPECT_TRUE(clashingAccelerators(items).isEmpty())
            << menuAction->text().toStdString() << ": " << clashingAccelerators(items).join(QStringLiteral(", ")).toStdString();
        if (menuAction->text() == QLatin1String("&Datei")) {
            EXPECT_TRUE(items.contains(QStringLiteral("&Beenden"))) << items.join(QStringLiteral(", ")).toStdString();
        } else if (menuAction->text() == QLatin1String("&Bearbeiten")) {
            EXPECT_TRUE(items.contains(QStringLiteral("&Einstellungen …"))) << items.join(QStringLiteral(", ")).toStdString();
        }
    }

    // With no sales imported, the view shown is a state pane with two buttons.
    auto *empty = qobject_cast<MDStatePane *>(delegate->menuController()->shownView());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), QStringLiteral("Noch keine Verkäufe"));
    ASSERT_EQ(empty->buttons().size(), 2);
    EXPECT_EQ(empty->buttons().at(0)->text(), QStringLiteral("Berichte importieren …"));
    EXPECT_EQ(empty->buttons().at(1)->text(), QStringLiteral("Konto hinzufügen …"));
    // Qt's standard buttons come from Qt's own German.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    // A screenshot is saved only when screenshotPath returns a path.
    if (const QString path = screenshotPath(QStringLiteral("german-first-start.png")); !path.isEmpty())
        delegate->mainWindow()->grab().save(path);
}

// A German seller's sales: the sidebar, the dashboard's table headings, and dates and figures
// written as in German.
TEST_F(GermanWindow, SalesReadInGerman)
{
    // The references are reloaded after the import and before launch, so the window starts with
    // the sample sales.
    ASSERT_TRUE(importSampleData(TestHome::root() + QStringLiteral("/reports"), kDays));
    data.references().reload();
    delegate = launchApplication();
    ASSERT_NE(delegate, nullptr);
    MDMenuController *menu = delegate->menuController();

    QStringList sidebar;
    int dashboard = -1;
    for (int row = 0; row < menu->numberOfRows(); ++row) {
        sidebar << menu->itemAtRow(row)->displayName();
        // The row is found by name(), which stays "Dashboard", while displayName() is expected to
        // be German ("Übersicht").
        if (menu->itemAtRow(row)->name() == QLatin1String("Dashboard"))
            dashboard = row;
    }
    for (const char *shown : {"ZUSAMMENFASSUNG", "Übersicht", "Geografie", "Finanzen", "Vergleich", "ANWENDUNGEN"})
        EXPECT_TRUE(sidebar.contains(QString::fromUtf8(shown))) << shown << " in " << sidebar.join(QStringLiteral(", ")).toStdString();
    ASSERT_GE(dashboard, 0);
    menu->selectRow(dashboard);
    QCoreApplication::processEvents();
    QWidget *shown = menu->shownView();
    ASSERT_NE(shown, nullptr);
    // When the view has parts, it must show "Diagramme" and "Details", and part 1 is activated so
    // the details table is shown.
    if (auto *segments = shown->findChild<MDSegmentedControl *>()) {
        QStringList titles;
        for (int i = 0; i < segments->count(); ++i)
            titles << segments->title(i);
        EXPECT_EQ(titles, QStringList({"Diagramme", "Details"}));
        emit segments->activated(1);
        QCoreApplication::processEvents();
    }

    QTreeView *table = nullptr;
    // The last visible tree view with more than three columns is taken as the dashboard's table.
    for (QTreeView *view : shown->findChildren<QTreeView *>())
        if (view->isVisible() && view->model() && view->model()->columnCount() > 3)
            table = view;
    ASSERT_NE(table, nullptr);
    const QAbstractItemModel *model = table->model();
    QStringList headings;
    for (int column = 0; column < model->columnCount(); ++column)
        headings << model->headerData(column, Qt::Horizontal).toString();
    for (const char *heading : {"Datum", "Gesamt", "Downloads", "Verkäufe", "Aktualisierungen", "Umsatz"})
        EXPECT_TRUE(headings.contains(QString::fromUtf8(heading))) << heading << " in " << headings.join(QStringLiteral(", ")).toStdString();
    ASSERT_GT(model->rowCount(), 0);

    // The newest row's date names its month in German, its revenue has a decimal comma.
    const int dateColumn = int(headings.indexOf(QStringLiteral("Datum")));
    const int revenueColumn = int(headings.indexOf(QStringLiteral("Umsatz")));
    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months << QLocale(QLocale::German).monthName(month) << QLocale(QLocale::German).monthName(month, QLocale::ShortFormat);
    bool germanDate = false;
    bool germanMoney = false;
    // A digit, a comma, two digits, then a non-digit or the end. "1.234,56 €" matches, but the
    // English thousands separator in "1,234" does not, since the "4" after "23" is a digit.
    static const QRegularExpression decimalComma(QStringLiteral("\\d,\\d\\d(\\D|$)"));
    // One row with a German month name and one with a decimal comma are enough.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString date = model->index(row, dateColumn).data().toString();
        germanDate = germanDate || std::any_of(months.cbegin(), months.cend(), [&](const QString &m) { return date.contains(m); });
        germanMoney = germanMoney || decimalComma.match(model->index(row, revenueColumn).data().toString()).hasMatch();
    }
    EXPECT_TRUE(germanDate) << model->index(0, dateColumn).data().toString().toStdString();
    EXPECT_TRUE(germanMoney) << model->index(0, revenueColumn).data().toString().toStdString();
    // German dates are longer than English ones: the period column still holds them whole, and
    // the filter line keeps the capital of German nouns ("nach Tag").
    EXPECT_GE(table->header()->sectionSize(dateColumn), static_cast<const QAbstractItemView *>(table)->sizeHintForColumn(dateColumn));
    bool filterLine = false;
    for (const QToolButton *button : shown->findChildren<QToolButton *>())
        filterLine = filterLine || button->text().contains(QStringLiteral(" nach Tag"));
    EXPECT_TRUE(filterLine);
    if (const QString path = screenshotPath(QStringLiteral("german-dashboard.png")); !path.isEmpty())
        delegate->mainWindow()->grab().save(path);
}

// The lower layers' failures and the stored status lines read in German in the window, their
// names and numbers kept; with no translation installed (as in mardel-cli) they stay the
// English they were, byte for byte.
TEST_F(GermanWindow, FailuresOfTheLowerLayersReadInGerman)
{
    // A host that does not answer, as the HTTP library words it.
    HttpClient client;
    // A local address on port 1 gives the failure text as the HTTP library words it, with no
    // outside network involved.
    client.setTimeout(5);
    const HttpClient::Response unreachable = client.get(QStringLiteral("http://127.0.0.1:1/report"));
    ASSERT_TRUE(unreachable.failed);

    struct Case
    {
        const char *what;
        QString english;
        // Substrings that must reach the German text unchanged.
        QStringList kept; // names and numbers the German keeps
    };
    // Each case covers one kind of message from a lower layer: report downloads, imports, the
    // network, the database, the keyring, rank and review runs, and figures.
    const QList<Case> cases = {
        {"a refused download",
         QStringLiteral("App Store Connect refused the sales reports to Key 2X9R4HXF34 (HTTP 403): check that the key has "
                        "the Sales or Finance role and that the vendor number is right."),
         {QStringLiteral("2X9R4HXF34"), QStringLiteral("403")}},
        {"a report the importer refused, inside a download's status",
         QStringLiteral("The report could not be imported, nothing was changed: The database is not open."),
         {}},
        {"an unreachable host", unreachable.errorDescription, {QStringLiteral("127.0.0.1")}},
        {"a database that cannot be opened", QStringLiteral("The database /home/seller/Mardel.db cannot be opened."),
         {QStringLiteral("/home/seller/Mardel.db")}},
        {"a keyring error", QStringLiteral("The key could not be stored in the keyring: The keyring is locked. Unlock it and try again."),
         {}},
        {"a ranks run with failures",
         QStringLiteral("Ranks checked with 2 of 5 charts failing, 1 \"too many requests\" answers (Top Free: HTTP status 503)"),
         {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("Top Free"), QStringLiteral("503")}},
        {"a reviews run where every request failed",
         QStringLiteral("Reviews not updated: every request failed (United States: too many requests (HTTP 429))"),
         {QStringLiteral("United States"), QStringLiteral("429")}},
        {"figures that could not be computed", QStringLiteral("The figures could not be computed: integer overflow"), {}},
    };
    // Words that only the English texts have.
    static const QRegularExpression english(
        QStringLiteral("\\b(the|could|not|was|were|every|request|requests|failed|cannot|be|and|with|of|to|refused|check|"
                       "failing|Failed|connect|after|Unlock|again|Reviews|Ranks)\\b"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = MDStatusText::shown(c.english);
        // A shown text equal to its English input means no translation was applied.
        EXPECT_NE(shown, c.english);
        // What is left once the reason the system gave in its own words is taken out.
        QString words = shown;
        // These phrases come from the system or from data and stay English, so they are removed
        // before the search for English words.
        words.remove(QRegularExpression(QStringLiteral("integer overflow|Top Free|United States")));
        EXPECT_FALSE(english.match(words).hasMatch()) << shown.toStdString();
        for (const QString &kept : c.kept)
            EXPECT_TRUE(shown.contains(kept)) << kept.toStdString() << " in " << shown.toStdString();
    }

    // The status line of the preferences, from the setting mardel-cli writes too.
    const QString stored = QStringLiteral("Report for 3 March downloaded");
    Settings::setValue(QStringLiteral("Last Reports Check Status"), stored);
    // The stored line is translated only when shown. "3 March" stays as stored, and the setting
    // itself keeps its English text.
    const QString line = MDPrefsController::statusText(MDPrefsController::StatusLine::ReportStatus);
    EXPECT_EQ(line, QStringLiteral("Status der letzten Prüfung: Bericht für 3 March heruntergeladen"));
    EXPECT_EQ(Settings::stringValue(QStringLiteral("Last Reports Check Status")), stored);

    // Without a translation: the English as it was.
    MDTranslations::remove();
    // With the translators removed, shown() must hand back each English text unchanged.
    for (const Case &c : cases)
        EXPECT_EQ(MDStatusText::shown(c.english), c.english) << c.what;
    // With no translation, the source is used with %n filled in, so "(s)" stays.
    EXPECT_EQ(QCoreApplication::translate("MDReviewsController", "%n star(s)", nullptr, 1), QStringLiteral("1 star(s)"));
}

// English names its counts in the singular and the plural, as German does.
TEST_F(GermanWindow, CountsTakeTheirPluralForm)
{
    struct Case
    {
        const char *context;
        const char *source;
        int n;
        const char *german;
        const char *english;
    };
    // German needs its translation for both counts. The English also comes from an installed
    // translation, which gives the singular or the plural, as in "1 star" and "4 stars"; "series"
    // is the same in both forms.
    const Case cases[] = {
        {"MDReviewsController", "%n star(s)", 1, "1 Stern", "1 star"},
        {"MDReviewsController", "%n star(s)", 4, "4 Sterne", "4 stars"},
        {"MDReplyDialog", "%n character(s)", 1, "1 Zeichen", "1 character"},
        {"MDReplyDialog", "%n character(s)", 250, "250 Zeichen", "250 characters"},
        {"MDCompareFilterController", "%n series", 1, "1 Reihe", "1 series"},
        {"MDCompareFilterController", "%n series", 3, "3 Reihen", "3 series"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source, nullptr, c.n), QString::fromUtf8(c.german)) << c.source;
    // Installing English replaces the German translation for the second loop.
    ASSERT_TRUE(MDTranslations::install(QLocale(QLocale::English, QLocale::UnitedStates)));
    for (const Case &c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source, nullptr, c.n), QString::fromUtf8(c.english)) << c.source;
}

class MarkedWindow : public AppTest
{
protected:
    // Nothing is installed in SetUp; the test installs its own marked file, and TearDown removes
    // it after the base teardown.
    void TearDown() override
    {
        AppTest::TearDown();
        MDTranslations::remove();
    }
};

// Under a translation that marks every text it knows, every view, filter and preferences pane,
// the menus and the message bar show marked texts only, apart from data.
TEST_F(MarkedWindow, EveryTextPassesThroughTheTranslation)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString qm = markedTranslation(folder.path());
    ASSERT_FALSE(qm.isEmpty());
    ASSERT_TRUE(MDTranslations::installFile(qm));
    // A check that the marked file is the one in effect before the window is built.
    ASSERT_EQ(QCoreApplication::translate("MDMainWindow", "&File"), kOpen + QStringLiteral("&File") + kClose);

    ASSERT_TRUE(importSampleData(TestHome::root() + QStringLiteral("/reports"), kDays));
    data.references().reload();
    delegate = launchApplication();
    ASSERT_NE(delegate, nullptr);
    // The walk is built after launch, so its data names come from the data layer the window uses.
    TextWalk walk(dataNames(delegate->dataLayer()));
    MDMainWindow *window = delegate->mainWindow();
    MDMenuController *menu = delegate->menuController();

    // The sidebar's rows.
    for (int row = 0; row < menu->numberOfRows(); ++row)
        walk.text(menu->itemAtRow(row)->displayName(), QStringLiteral("sidebar"));
    // Every view in each of its parts, with its filter.
    QSet<QString> kinds;
    // Each kind of view is visited once: reports by their name, other items by their numeric type.
    // Group rows are skipped.
    for (int row = 0; row < menu->numberOfRows(); ++row) {
        MDOutlineItem *item = menu->itemAtRow(row);
        if (menu->isGroupItem(item))
            continue;
        const QString kind = item->type() == MDOutlineItem::Report ? item->name() : QString::number(int(item->type()));
        if (kinds.contains(kind))
            continue;
        kinds.insert(kind);
        menu->selectRow(row);
        QCoreApplication::processEvents();
        QWidget *shown = menu->shownView();
        ASSERT_NE(shown, nullptr) << item->name().toStdString();
        MDSegmentedControl *segments = shown->findChild<MDSegmentedControl *>();
        // A view without parts is walked once as part 0. Otherwise each part is activated and the
        // whole window is walked again.
        for (int part = 0; part < (segments ? segments->count() : 1); ++part) {
            if (segments)
                emit segments->activated(part);
            QCoreApplication::processEvents();
            walk.widgetTree(window, QStringLiteral("%1 part %2").arg(kind).arg(part));
        }
        MDDataController *controller = menu->currentController();
        // When the view has a filter button, its popover is opened, walked and closed before the
        // next row.
        if (controller && controller->filterButton()) {
            controller->showFilter(controller->filterButton());
            QCoreApplication::processEvents();
            if (MDPopover *popover = controller->popoverController()) {
                walk.widgetTree(popover, kind + QStringLiteral(" filter"));
                popover->close();
            }
        }
    }
    // At least seven kinds must have been visited, so a sidebar that lost rows cannot pass.
    EXPECT_GE(kinds.size(), 7);

    // A download with no account: the message bar says why, and the Accounts pane opens.
    delegate->downloadReports();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->messageBar()->isVisible());
    walk.widgetTree(window, QStringLiteral("message bar"));

    MDPrefsController *prefs = delegate->preferencesController();
    prefs->showWindow();
    // Every pane of the preferences window is chosen and walked in turn.
    for (const QString &identifier : MDPrefsController::paneIdentifiers()) {
        prefs->choosePane(identifier);
        QCoreApplication::processEvents();
        walk.widgetTree(prefs->window(), QStringLiteral("preferences ") + identifier);
    }

    // More than 200 texts must have been seen, so an empty walk cannot pass by finding nothing.
    EXPECT_GT(walk.seen(), 200);
    EXPECT_TRUE(walk.escapes().isEmpty()) << "not translated:\n" << walk.escapes().join(QLatin1Char('\n')).toStdString();
}
