// The builder's output posted from a worker thread to the user-interface
// thread: every batch arrives there, in order, and none after its context
// is gone.
#include <QCoreApplication>
#include <QThread>
#include <QtTest/QtTest>
#include <thread>

#include "ide/project/qt/BuildOutputPoster.h"

namespace ide {

// Checks that batches given to a poster on a worker thread are handled later on the thread of its
// context object, in posting order, and not at all once that object is deleted. Delivery needs a
// running event loop there, so the tests first post and then process events. The handler writes
// its captured locals on that one thread, so they need no lock.
class BuildOutputPosterTest : public QObject {
  Q_OBJECT

 private slots:
  void batchesFromAWorkerArriveOnTheUiThreadInOrder() {
    QObject context;
    std::vector<std::string> texts;
    bool offThread = false;
    CBuildOutputPoster poster(&context, [&](const std::vector<BuildMessage>& batch) {
      if (QThread::currentThread() != QCoreApplication::instance()->thread()) offThread = true;
      for (const BuildMessage& m : batch) texts.push_back(m.text);
    });
    std::thread worker([&] {
      for (int i = 0; i < 100; ++i) {
        poster.Show(std::vector<BuildMessage>{BuildMessage::Make(BuildMessage::Form::Plain, std::to_string(i)),
                                              BuildMessage::Make(BuildMessage::Form::Plain, "+")});
      }
      poster.Line("Cancelled by user...");
    });
    worker.join();
    // The main thread has been blocked in join, so no event could be processed yet.
    QVERIFY(texts.empty());  // nothing is written on the worker
    // QTRY_COMPARE runs the event loop while it waits. 100 batches of two messages and the final
    // line make 201; batch 99 starts at index 2 * 99 = 198.
    QTRY_COMPARE(texts.size(), std::size_t(201));
    QVERIFY(!offThread);
    QCOMPARE(texts[0], std::string("0"));
    QCOMPARE(texts[198], std::string("99"));
    QCOMPARE(texts.back(), std::string("Cancelled by user..."));
  }

  void nothingArrivesAfterTheContextIsGone() {
    int delivered = 0;
    auto* context = new QObject;
    CBuildOutputPoster poster(context, [&](const std::vector<BuildMessage>&) { ++delivered; });
    poster.Line("posted, then its context goes");
    delete context;
    poster.Line("posted without a context");
    QCoreApplication::processEvents();
    QTest::qWait(50);
    QCOMPARE(delivered, 0);
  }
};

}  // namespace ide

QTEST_GUILESS_MAIN(ide::BuildOutputPosterTest)
#include "build_output_poster_test.moc"
