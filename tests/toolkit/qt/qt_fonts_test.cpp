/*
 * Runs a font probe program under fontconfig setups that differ in the fonts they offer, and
 * checks that its standard error names the fonts-noto-cjk package on exactly one line when no font
 * covers Japanese, and on no line otherwise. The fonts are the machine's own: fc-list finds files
 * by language, links to them go into a temporary folder, and a generated configuration points the
 * probe at that folder. Cases whose fonts the machine lacks are reported as skipped after the
 * others have run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// The font files fontconfig lists for a pattern (fc-list PATTERN file); empty without fc-list.
QStringList fontFiles(const QString& pattern) {
    QProcess p;
    p.start(QStringLiteral("fc-list"), {pattern, QStringLiteral("file")});
    // waitForFinished also returns false when the program could not be started, so a machine
    // without fc-list ends here too.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QStringList files;
    for (QString line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        line = line.trimmed();
        // The trim has to come first: fc-list ends a path with a colon and a space, and only then
        // is the colon the last character.
        if (line.endsWith(':'))
            line.chop(1);
        if (!line.isEmpty())
            files << line;
    }
    files.sort();
    return files;
}

struct ProbeRun {
    bool finished = false;
    int families = -1;
    QString errors;
};

// The probe program with a fontconfig configuration that knows only the given font files (linked
// into a folder of the run's own).
ProbeRun probeWith(const QStringList& files) {
    QTemporaryDir dir;
    const QString fonts = dir.filePath("fonts");
    QDir().mkpath(fonts);
    // A link that fails, such as a second file of the same name, is passed over; the caller's
    // family count shows whether fonts arrived.
    for (const QString& file : files)
        QFile::link(file, fonts + '/' + QFileInfo(file).fileName());
    QFile conf(dir.filePath("fonts.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return {};
    conf.write(
        QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                       "<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
            .arg(fonts, dir.filePath("cache"))
            .toUtf8());
    conf.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf.fileName());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PELUMO_FONT_PROBE), {});
    ProbeRun run;
    run.finished =
        p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!run.finished) {
        p.kill();
        p.waitForFinished();
    }
    bool ok = false;
    run.families = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt(&ok);
    if (!ok)
        run.families = -1;
    run.errors = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace

TEST(QtFonts, WithoutAFontForJapaneseOneLineNamesThePackageToInstall) {
    const QStringList japanese = fontFiles(QStringLiteral(":lang=ja"));
    QStringList latin;
    // A font for Japanese can list English too. Left among the Latin files, it would keep the
    // Latin-only case from warning.
    const QSet<QString> canJapanese(japanese.begin(), japanese.end());
    for (const QString& file : fontFiles(QStringLiteral(":lang=en")))
        if (!canJapanese.contains(file) && latin.size() < 4)
            latin << file;

    struct Case {
        const char* name;
        QStringList files;
        bool warns;
        bool fontsHere; // the machine has the fonts the case needs
    };
    // The empty case must stay first, since its family count is the baseline for the rest. mid(0,
    // 1) of an empty list is empty, so without fontsHere a machine lacking Japanese fonts would
    // run the third case with no fonts and still expect no warning.
    const std::vector<Case> cases = {
        {"no fonts at all", {}, true, true},
        {"Latin fonts only", latin, true, !latin.isEmpty()},
        {"one font for Japanese", japanese.mid(0, 1), false, !japanese.isEmpty()},
        {"Latin fonts and one for Japanese", latin + japanese.mid(0, 1), false,
         !latin.isEmpty() && !japanese.isEmpty()},
    };
    QStringList notRun;
    int withoutFonts = -1; // the first case's
    for (const Case& c : cases) {
        if (!c.fontsHere) {
            notRun << c.name;
            continue;
        }
        const ProbeRun run = probeWith(c.files);
        ASSERT_TRUE(run.finished) << c.name << ": " << run.errors.toStdString();
        // The fixture's own check: fonts given are fonts seen (beyond the generic families Qt
        // lists without any).
        if (c.files.isEmpty())
            withoutFonts = run.families;
        else
            EXPECT_GT(run.families, withoutFonts) << c.name;
        const QStringList lines = run.errors.split('\n').filter(QStringLiteral("fonts-noto-cjk"));
        EXPECT_EQ(lines.size(), c.warns ? 1 : 0) << c.name << ", stderr:\n"
                                                 << run.errors.toStdString();
    }
    if (!notRun.isEmpty())
        GTEST_SKIP() << "no such fonts on this machine (fc-list) for: "
                     << notRun.join(QStringLiteral(", ")).toStdString();
}
