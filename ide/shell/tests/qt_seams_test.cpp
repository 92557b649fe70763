// The Qt sides of the seams: the QSettings profile's file and the prompt
// asked from a worker thread.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <atomic>
#include <memory>
#include <thread>

#include "ide/shell/core/Options.h"
#include "ide/shell/core/UiThread.h"
#include "ide/shell/qt/MessageBoxPrompt.h"
#include "ide/shell/qt/SettingsProfile.h"

namespace ide {

// Qt Test runs initTestCase first and then the other private slots. The tests share only config_
// and the environment variable that points to it; the nested-group test uses a folder of its own
// and the worker test touches no file.
class QtSeamsTest : public QObject {
  Q_OBJECT

 private slots:
  // Before any QSettings is made: the user's profile goes to a private folder.
  void initTestCase() {
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
  }

  // The options record's profile, as QSettings writes it, against a file
  // checked by hand; reading it back and saving again changes no byte.
  void theOptionsProfileIsTheGoldenFile() {
    QString path = config_.filePath("Norvane/Wrenfield.ini");
    {
      // The inner scope ends the profile before the file is opened, because QSettings may hold
      // changes back until it is synced or destroyed.
      CSettingsProfile profile;
      // A failed QCOMPARE leaves the function, so nothing is saved if the profile points outside
      // the private folder.
      QCOMPARE(profile.FileName(), path);
      COptions().Save(profile);
    }
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QByteArray first = written.readAll();
    written.close();
    QFile golden(QString(NORVANE_SOURCE_DIR) + "/ide/shell/tests/golden/options.ini");
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QByteArray expected = golden.readAll();
    // The variable holds the path to write to. Writing comes before the comparison, so the new
    // bytes are there even when they differ from the golden file.
    if (qEnvironmentVariableIsSet("WRITE_GOLDEN")) {
      QFile out(qEnvironmentVariable("WRITE_GOLDEN"));
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(first);
    }
    QCOMPARE(first, expected);

    COptions loaded;
    // Both values are moved off their defaults first; otherwise the checks after Load would pass
    // even if it read nothing. Load must turn 9 back into 4 and the colour back into white.
    loaded.m_nTabSize = 9;
    loaded.m_formats[5].Items()[0].SetBackColor(RGB(1, 2, 3));
    {
      CSettingsProfile profile;
      loaded.Load(profile);
    }
    QCOMPARE(loaded.m_nTabSize, 4);
    QCOMPARE(loaded.m_formats[5].Items()[0].GetBackColor(), RGB(255, 255, 255));
    QCOMPARE(loaded.m_formats[5].GetFont().lfHeight, 16);
    // With the old file gone, the second Save has to produce every byte from the loaded record.
    QFile::remove(path);
    {
      CSettingsProfile profile;
      loaded.Save(profile);
    }
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), expected);
  }

  void aSectionWithABackslashIsANestedGroup() {
    QTemporaryDir dir;
    QString path = dir.filePath("Wrenfield.ini");
    {
      CSettingsProfile p(path);
      QVERIFY(p.WriteProfileInt("Bars\\Output", "DockBarID", 59420));
      QVERIFY(p.WriteProfileString("Settings\\Project Space", "BarNames", "Standard;Output"));
      // The zeros and 0xff show that binary data is neither cut at a zero byte nor changed as
      // text.
      QVERIFY(p.WriteProfileBinary("Bars\\Output", "Place", {44, 0, 0, 0, 0xff}));
      p.WriteProfileString("Bars\\Output", "bad", "left");
      p.Sync();
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    // The first part of the section name becomes the INI section and the rest stays in the key.
    // The match also needs this key directly under the header, ahead of "Place" and "bad".
    QVERIFY(text.contains("[Bars]\nOutput\\DockBarID=59420\n"));
    // The space is escaped as %20, and the value is quoted because a bare semicolon would start a
    // comment in an INI file.
    QVERIFY(text.contains("[Settings]\nProject%20Space\\BarNames=\"Standard;Output\"\n"));
    CSettingsProfile p(path);
    QCOMPARE(p.GetProfileInt("Bars\\Output", "DockBarID", 0), 59420);
    QCOMPARE(p.GetProfileInt("Bars\\Output", "bad", 7), 7);
    QCOMPARE(p.GetProfileString("Settings\\Project Space", "BarNames"), std::string("Standard;Output"));
    QCOMPARE(*p.GetProfileBinary("Bars\\Output", "Place"), (std::vector<uint8_t>{44, 0, 0, 0, 0xff}));
    p.DeleteSection("Bars");
    // Deleting "Bars" took the nested "Bars\Output" with it, so the default 1 comes back instead
    // of 59420.
    QCOMPARE(p.GetProfileInt("Bars\\Output", "DockBarID", 1), 1);
    QCOMPARE(p.GetProfileString("Settings\\Project Space", "BarNames"), std::string("Standard;Output"));
  }

  void aWorkerIsAnsweredOnTheUserInterfaceThread() {
    QObject owner;  // lives on this thread
    CScriptedPrompt prompt;
    std::thread::id askedOn;
    prompt.SetListener([&](const CScriptedPrompt::Record&) { askedOn = std::this_thread::get_id(); });
    prompt.QueueAnswer(PromptAnswer::No);
    PromptAnswer answer = PromptAnswer::Ok;
    std::atomic<bool> done = false;
    std::thread worker([&] {
      // The worker writes the answer before it sets the flag, and this thread reads it only after
      // the join, so the answer itself need not be atomic.
      answer = AskOnThreadOf(&owner, prompt, {"", "Reload?", PromptButtons::YesNo, PromptIcon::Question});
      done = true;
    });
    // Joining first would deadlock: the worker waits for this thread to run the question, and this
    // thread would wait for the worker.
    QTRY_VERIFY(done);  // the blocking queued call runs from this thread's events
    worker.join();
    QCOMPARE(answer, PromptAnswer::No);
    QVERIFY(askedOn == std::this_thread::get_id());
  }

 private:
  // The folder is deleted with the test object, so it outlasts every slot that reads or writes the
  // profile.
  QTemporaryDir config_;
};

}  // namespace ide

QTEST_GUILESS_MAIN(ide::QtSeamsTest)
#include "qt_seams_test.moc"
