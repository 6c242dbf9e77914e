/*
 * Checks that the album list model reports each change with the narrowest fitting signal and ends
 * up with the right rows. Tests start from the rows Charlie, Alpha and Bravo with ids a, b and c,
 * attach signal spies, change the model and compare both signals and content. Whether an album is
 * matched by object or by id matters in several of them.
 */
#include "services/download/album_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

std::shared_ptr<AlbumModel> album(const QString& id, const QString& title)
{
    // Each call makes a new object, so two albums with equal ids are still different to a
    // comparison by pointer.
    auto a = std::make_shared<AlbumModel>();
    a->id = id;
    a->zavroId = id;
    a->title = title;
    return a;
}

QStringList titles(const AlbumListModel& model)
{
    QStringList list;
    // Reads through data() as a view would, not from the model's own list.
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(model.data(model.index(row), AlbumListModel::TitleRole).toString());
    return list;
}

} // namespace

// Every test runs the model under Qt's model tester, which fails the test on any notification
// that does not match what the model holds afterwards.
class TestAlbumListModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_model = std::make_unique<AlbumListModel>();
        // Attached while the model is still empty, so the append below is watched as well.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_model->append({album("a", "Charlie"), album("b", "Alpha"), album("c", "Bravo")});
    }
    void cleanup()
    {
        // The tester watches the model, so it goes first.
        m_tester.reset();
        m_model.reset();
    }

    void insertsAndRemovalsAreRowNotifications()
    {
        QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy count(m_model.get(), &AlbumListModel::countChanged);

        m_model->append({album("d", "Delta"), album("e", "Echo")});
        // Adding nothing must stay silent: inserted still holds one signal afterwards.
        m_model->append({});
        QCOMPARE(inserted.size(), 1);
        // Arguments 1 and 2 are the first and last new row: three rows stood before, so the two
        // albums land in 3 and 4.
        QCOMPARE(inserted.at(0).at(1).toInt(), 3);
        QCOMPARE(inserted.at(0).at(2).toInt(), 4);

        QVERIFY(m_model->remove(m_model->at(1).get()));
        QVERIFY(!m_model->remove(album("b", "Alpha").get())); // same id, another object
        // Alpha is gone by now, so Delta has moved up from row 3 to row 2, as the second removal
        // signal shows.
        m_model->removeIf([](const AlbumModel& a) { return a.title.startsWith(QLatin1Char('D')); });
        // Past the end of the three remaining rows, so it changes nothing.
        m_model->removeAt(7);
        QCOMPARE(titles(*m_model), QStringList({"Charlie", "Bravo", "Echo"}));
        QCOMPARE(removed.size(), 2);
        QCOMPARE(removed.at(0).at(1).toInt(), 1);
        QCOMPARE(removed.at(1).at(1).toInt(), 2);
        // One each for the append, remove and removeIf that had an effect; the calls without
        // effect add none.
        QCOMPARE(count.size(), 3);

        m_model->clear();
        // Clearing an empty model sends no further countChanged, so the total stops at 4.
        m_model->clear();
        QCOMPARE(m_model->rowCount(), 0);
        QCOMPARE(count.size(), 4);
    }

    void sortingMovesRowsAndPersistentIndexesFollow()
    {
        QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy layout(m_model.get(), &QAbstractItemModel::layoutChanged);
        const QPersistentModelIndex charlie(m_model->index(0));
        const QPersistentModelIndex bravo(m_model->index(2));

        // A copy, so sorting it leaves the model untouched until setOrder.
        auto sorted = m_model->albums();
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& x, const auto& y) { return x->title < y->title; });
        m_model->setOrder(sorted);

        QCOMPARE(titles(*m_model), QStringList({"Alpha", "Bravo", "Charlie"}));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(layout.size(), 1);
        // Charlie moved from row 0 to 2 and Bravo from 2 to 1; a reset would have invalidated both
        // indexes.
        QCOMPARE(charlie.row(), 2);
        QCOMPARE(bravo.row(), 1);
        QCOMPARE(charlie.data(AlbumListModel::IdRole).toString(), QStringLiteral("a"));
    }

    void anOrderWithOtherAlbumsReplacesTheRows()
    {
        QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
        // Not a reordering of the same albums, since two leave and one is new, so a reset is
        // expected instead of a layout change.
        m_model->setOrder({m_model->at(2), album("z", "Zulu")});
        QCOMPARE(titles(*m_model), QStringList({"Bravo", "Zulu"}));
        QCOMPARE(reset.size(), 1);
    }

    void aChangedAlbumIsOneRowChange()
    {
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        // Another object with the id of row 2: it is found by id and takes the old object's place,
        // as the pointer comparison below confirms.
        auto edited = album("c", "Bravo");
        edited->currentState = ProductState::downloading;
        QVERIFY(m_model->refreshAlbum(edited));
        QVERIFY(!m_model->refreshAlbum(album("x", "Unknown")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 2);
        QCOMPARE(m_model->data(m_model->index(2), AlbumListModel::StateRole).toString(),
                 productStateName(ProductState::downloading));
        QCOMPARE(m_model->at(2), edited);

        m_model->refreshAll();
        QCOMPARE(changed.size(), 2);
        // One signal covers the whole list, ending at the last row, 2.
        QCOMPARE(changed.at(1).at(1).toModelIndex().row(), 2);
        QVERIFY(!m_model->data(m_model->index(3), AlbumListModel::TitleRole).isValid());
    }

    // A purchase taken in twice: refreshing the second copy must not put it in the first's row.
    void sameAlbumTwiceRefreshesItsOwnRow()
    {
        const auto first = m_model->at(1);
        auto again = album("b", "Alpha");
        m_model->append({again});
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        again->currentState = ProductState::downloading;
        // Rows 1 and 3 share the id b, so the object has to be matched before the id; a search by
        // id alone would stop at row 1.
        QVERIFY(m_model->refreshAlbum(again));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 3);
        QCOMPARE(m_model->at(1), first);
        QCOMPARE(m_model->at(3), again);
    }

private:
    // Declared before the tester, so that it is also destroyed after it.
    std::unique_ptr<AlbumListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

QTEST_GUILESS_MAIN(TestAlbumListModel)
#include "test_album_list_model.moc"
