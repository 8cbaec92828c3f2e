// The materials of the 3D scene over a real textures model: readiness of each row from
// the textures its slots name, settled when the row is made, when a bundle changes a slot,
// and when a texture's readiness is reported; the role lists each bundle announces.
#include "fakecommunicator.h"
#include "manualclock.h"
#include "modelnotifications.h"

#include "models/filecache.h"
#include "models/view3dmaterialslistmodel.h"
#include "models/view3dtextureslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The image hash is taken from the UTF-8 bytes of the name, so deliver() can rebuild the same hash
// from the name alone and have its image matched to this texture.
Model::View3DTexture texture(const QString &name)
{
    Model::View3DTexture result;
    result.name = name;
    result.imageHash = Model::View3DImage::hash(name.toUtf8());
    return result;
}

// The default base colour is a colour value, which needs no texture, so a material made with the
// name alone is ready at once. Passing a texture's name instead, such as "brick", makes the row
// wait for that texture.
Model::View3DMaterial material(const QString &name, const QString &baseColor = u"#ff808080"_s)
{
    Model::View3DMaterial result;
    result.name = name;
    result.baseColor = baseColor;
    return result;
}

} // namespace

// Drives a materials model that sits on a real textures model. Bundles go in through setBundle(),
// images arrive through the fake communicator, and the tests read back roles, the materialReady
// signal and the recorded model notifications.
class tst_View3DMaterialsListModel : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() before and cleanup() after each test function, and again for each row of
    // a _data function, so no model state passes from one row to the next.
    void init();
    void cleanup();

    void roles();
    void readinessWhenMade_data();
    void readinessWhenMade();
    void textureReadinessFlows();
    void oneTextureInSeveralSlots();
    void unusedTextureChangesNothing();
    void bundleChangeRoles_data();
    void bundleChangeRoles();
    void baseColourToColourValueMakesReady();
    void identicalBundleAndEmptyBundle();

private:
    // Makes the named textures' images arrive, and waits until the textures model reports
    // them ready: they are stored off the window's thread.
    void deliver(const QStringList &names)
    {
        // QTRY_VERIFY keeps the event loop running until the texture is ready or the wait times
        // out. On failure it returns from this helper only, so callers check
        // QTest::currentTestFailed() before going on.
        for (const QString &name : names) {
            const QByteArray bytes = name.toUtf8();
            // The name's bytes stand as the image content, and their hash equals the imageHash set
            // by texture(). Other bytes would give a hash that no texture in the bundle has.
            emit m_comm->view3DImageReceived(Model::View3DImage::hash(bytes), {bytes, u"png"_s});
            QTRY_VERIFY(m_textures->isTextureReady(name));
        }
    }
    // The textures model takes the bundle first, so it already knows the new textures when the
    // materials model settles the readiness of its rows from them.
    void setBundle(const std::vector<Model::View3DTexture> &textures,
                   const std::vector<Model::View3DMaterial> &materials)
    {
        Model::View3DBundle bundle;
        bundle.textures = textures;
        bundle.materials = materials;
        m_textures->setBundle(bundle);
        m_materials->setBundle(bundle);
    }
    QVariant role(int row, int role) const
    {
        return m_materials->data(m_materials->index(row), role);
    }
    // The last part must stay the same as the folder name init() gives to FileCache.
    static QString cacheFolder()
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                .filePath(QStringLiteral("view3dcache"));
    }

    // Declared in order of dependence: each object is handed to later ones by plain pointer or
    // reference, so it has to outlive them.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<FileCache> m_cache;
    std::unique_ptr<View3DTexturesListModel> m_textures;
    std::unique_ptr<View3DMaterialsListModel> m_materials;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_View3DMaterialsListModel::init()
{
    // Hashes depend only on texture names, so an image left by an earlier run would carry the same
    // hash as one in this run, and a texture meant to be missing could be found in the cache.
    QDir(cacheFolder()).removeRecursively();
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC));
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_comm->login();
    m_cache = std::make_unique<FileCache>(QStringLiteral("view3dcache"), 2592000, *m_clock);
    m_textures = std::make_unique<View3DTexturesListModel>(m_comm.get(), m_cache.get(), nullptr,
                                                           *m_clock);
    m_materials = std::make_unique<View3DMaterialsListModel>(m_textures.get());
    // The tester follows the model's signals through the whole test and turns any breach of the
    // item model rules, such as row counts that don't match the announced removals, into a test
    // failure.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_materials.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_View3DMaterialsListModel::cleanup()
{
    // Reverse order of creation: the tester watches the materials model, which uses the textures
    // model, which in turn uses the communicator, the cache and the clock.
    m_tester.reset();
    m_materials.reset();
    m_textures.reset();
    m_cache.reset();
    m_comm.reset();
    m_clock.reset();
    QDir(cacheFolder()).removeRecursively();
}

void tst_View3DMaterialsListModel::roles()
{
    const QHash<int, QByteArray> names = m_materials->roleNames();
    const QList<QByteArray> expected{
            "name", "baseColor", "roughness", "roughnessMap", "cullMode", "alphaMode",
            "hasTexture", "metalness", "metalnessMap", "indexOfRefraction", "normalStrength",
            "normalMap", "specularAmount", "specularTint", "specularMap", "clearcoatAmount",
            "clearcoatMap", "clearcoatRoughnessAmount", "thicknessFactor", "thicknessMap",
            "ready"};
    // The loop below looks up only the expected names, so an additional role would go unnoticed
    // without this comparison of sizes.
    QCOMPARE(names.size(), expected.size());
    // Role numbers follow the list order from Qt::UserRole + 1. Qt::UserRole is 256, so "name" is
    // 257 and "ready", the 21st entry, is 277. Inserting a role in the middle would shift the
    // numbers the other tests write out.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(names.value(Qt::UserRole + 1 + i), expected[i]);
    QCOMPARE(names.value(273), "clearcoatMap");
    QCOMPARE(names.value(274), "clearcoatRoughnessAmount");

    Model::View3DMaterial m = material(u"steel"_s);
    m.clearcoatMap = u"coat"_s;
    m.clearcoatRoughnessAmount = 0.25;
    m.cullMode = Model::View3DMaterial::FrontFaceCulling;
    m.alphaMode = Model::View3DMaterial::Mask;
    // No texture comes with this bundle, so the "coat" named by the clearcoat map can't be ready,
    // and neither can the material.
    setBundle({}, {m});
    QCOMPARE(role(0, 273).toString(), u"coat"_s);
    QCOMPARE(role(0, 274).toDouble(), 0.25);
    // The two enum fields are read through their roles as the enumerator's name, not as a number.
    QCOMPARE(role(0, View3DMaterialsListModel::CullModeRole).toString(), u"FrontFaceCulling"_s);
    QCOMPARE(role(0, View3DMaterialsListModel::AlphaModeRole).toString(), u"Mask"_s);
    QCOMPARE(role(0, View3DMaterialsListModel::ReadyRole).toBool(), false);
    // 278 is one past the last role and must give an invalid QVariant. The line after it checks
    // that the list is flat: a row has no children.
    QVERIFY(!role(0, 278).isValid());
    QCOMPARE(m_materials->rowCount(m_materials->index(0)), 0);
}

void tst_View3DMaterialsListModel::readinessWhenMade_data()
{
    QTest::addColumn<QString>("baseColor");
    QTest::addColumn<QString>("slot"); // the map given the texture "tex", or none
    QTest::addColumn<bool>("texReady");
    QTest::addColumn<bool>("hasTexture");
    QTest::addColumn<bool>("ready");
    // hasTexture depends on the base colour alone, while ready depends on the base colour and the
    // six maps. An empty base colour counts as no texture, so nothing has to be waited for.
    QTest::addRow("colour value") << u"#ff0000ff"_s << QString() << false << false << true;
    QTest::addRow("empty base colour") << QString() << QString() << false << false << true;
    QTest::addRow("base colour texture, ready") << u"tex"_s << QString() << true << true << true;
    QTest::addRow("base colour texture, missing") << u"tex"_s << QString() << false << true << false;
    // Here "tex" is delivered, but the material names a texture the bundle doesn't hold. A name
    // that can't be found keeps the row unready.
    QTest::addRow("unknown texture") << u"nowhere"_s << QString() << true << true << false;
    for (const QString &slot : {u"roughnessMap"_s, u"metalnessMap"_s, u"normalMap"_s,
                                u"specularMap"_s, u"clearcoatMap"_s, u"thicknessMap"_s}) {
        QTest::addRow("%s ready", qPrintable(slot)) << u"#ffffffff"_s << slot << true << false << true;
        QTest::addRow("%s missing", qPrintable(slot)) << u"#ffffffff"_s << slot << false << false << false;
    }
}

void tst_View3DMaterialsListModel::readinessWhenMade()
{
    QFETCH(QString, baseColor);
    QFETCH(QString, slot);
    QFETCH(bool, texReady);
    QFETCH(bool, hasTexture);
    QFETCH(bool, ready);
    // The first bundle has the texture but no material, so its image can become ready before the
    // row exists. The row then has to find its readiness when it is made, as no later report will
    // come.
    setBundle({texture(u"tex"_s)}, {});
    if (texReady) {
        deliver({u"tex"_s});
        if (QTest::currentTestFailed())
            return;
    }
    Model::View3DMaterial m = material(u"m"_s, baseColor);
    if (!slot.isEmpty()) {
        if (slot == u"roughnessMap") m.roughnessMap = u"tex"_s;
        if (slot == u"metalnessMap") m.metalnessMap = u"tex"_s;
        if (slot == u"normalMap") m.normalMap = u"tex"_s;
        if (slot == u"specularMap") m.specularMap = u"tex"_s;
        if (slot == u"clearcoatMap") m.clearcoatMap = u"tex"_s;
        if (slot == u"thicknessMap") m.thicknessMap = u"tex"_s;
    }
    QSignalSpy materialReady(m_materials.get(), &View3DMaterialsListModel::materialReady);
    // The texture is sent again unchanged and has to keep its readiness, or the rows that expect a
    // ready material would fail.
    setBundle({texture(u"tex"_s)}, {m});
    QCOMPARE(role(0, View3DMaterialsListModel::HasTextureRole).toBool(), hasTexture);
    QCOMPARE(role(0, View3DMaterialsListModel::ReadyRole).toBool(), ready);
    // A row made ready or unready says so through its role only; materialReady is not emitted for
    // it.
    QCOMPARE(materialReady.size(), 0);
}

void tst_View3DMaterialsListModel::textureReadinessFlows()
{
    Model::View3DMaterial wall = material(u"wall"_s, u"brick"_s);
    wall.normalMap = u"bumps"_s;
    // "plain" takes row 0 so that "wall" sits at row 1, which shows that the later notification
    // names the right row. "wall" waits for two textures, one as base colour and one as normal
    // map.
    setBundle({texture(u"brick"_s), texture(u"bumps"_s)}, {material(u"plain"_s), wall});
    QCOMPARE(role(1, View3DMaterialsListModel::ReadyRole).toBool(), false);

    ModelNotifications notes(m_materials.get());
    QSignalSpy materialReady(m_materials.get(), &View3DMaterialsListModel::materialReady);
    deliver({u"brick"_s});
    if (QTest::currentTestFailed())
        return;
    // With "brick" ready and "bumps" still missing, the material stays unready. Its state hasn't
    // changed, so neither the signal nor a role change may appear.
    QCOMPARE(materialReady.size(), 0);
    QCOMPARE(notes.lines, QStringList());
    deliver({u"bumps"_s});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(materialReady.size(), 1);
    QCOMPARE(materialReady[0], (QVariantList{u"wall"_s, true}));
    // A notification line gives the first row, the number of rows and the roles: row 1, one row,
    // role 277 (ready).
    QCOMPARE(notes.lines, QStringList{u"change 1 1 [277]"_s});
    QCOMPARE(role(1, View3DMaterialsListModel::ReadyRole).toBool(), true);

    // A texture of a ready material falling back: reported once, then role 277.
    notes.lines.clear();
    materialReady.clear();
    // The signal is written into the same list as the model's notifications, which makes their
    // relative order visible: materialReady has to come before the change of role 277.
    QObject::connect(m_materials.get(), &View3DMaterialsListModel::materialReady, &notes,
                     [&notes] { notes.lines << u"materialReady"_s; });
    // Emitted by hand with no change of image behind it, so the row falls back because of the flag
    // the signal carries.
    emit m_textures->textureReady(u"brick"_s, false);
    QCOMPARE(materialReady.size(), 1);
    QCOMPARE(materialReady[0], (QVariantList{u"wall"_s, false}));
    QCOMPARE(notes.lines, (QStringList{u"materialReady"_s, u"change 1 1 [277]"_s}));
    QCOMPARE(role(1, View3DMaterialsListModel::ReadyRole).toBool(), false);
}

void tst_View3DMaterialsListModel::oneTextureInSeveralSlots()
{
    Model::View3DMaterial m = material(u"m"_s, u"tex"_s);
    m.roughnessMap = u"tex"_s;
    m.clearcoatMap = u"tex"_s;
    m.thicknessMap = u"tex"_s;
    setBundle({texture(u"tex"_s)}, {m, material(u"other"_s, u"tex"_s)});
    QSignalSpy materialReady(m_materials.get(), &View3DMaterialsListModel::materialReady);
    deliver({u"tex"_s});
    if (QTest::currentTestFailed())
        return;
    // Five slots name the texture, four in the first material and one in the second, yet there is
    // one signal per material, not one per slot.
    QCOMPARE(materialReady.size(), 2);
    QCOMPARE(role(0, View3DMaterialsListModel::ReadyRole).toBool(), true);
    QCOMPARE(role(1, View3DMaterialsListModel::ReadyRole).toBool(), true);
}

void tst_View3DMaterialsListModel::unusedTextureChangesNothing()
{
    // One row waits and one is ready, so a report applied to the wrong row would show either way:
    // true could make "m" ready, false could make "plain" unready.
    setBundle({texture(u"tex"_s)}, {material(u"m"_s, u"tex"_s), material(u"plain"_s)});
    ModelNotifications notes(m_materials.get());
    QSignalSpy materialReady(m_materials.get(), &View3DMaterialsListModel::materialReady);
    emit m_textures->textureReady(u"unused"_s, true);
    emit m_textures->textureReady(u"unused"_s, false);
    // A nameless texture says nothing about slots that need none.
    emit m_textures->textureReady(QString(), false);
    QCOMPARE(notes.lines, QStringList());
    QCOMPARE(materialReady.size(), 0);
    // The map slots of "plain" name no texture. If the empty name were matched against them, the
    // nameless report would have made this row unready.
    QCOMPARE(role(1, View3DMaterialsListModel::ReadyRole).toBool(), true);
}

void tst_View3DMaterialsListModel::bundleChangeRoles_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("roles");
    // Each value has to differ from what material() leaves in the field, or the second bundle
    // would bring no change to announce.
    QTest::addRow("alphaMode") << u"alphaMode"_s << QVariant(1) << u"[262]"_s;
    QTest::addRow("cullMode") << u"cullMode"_s << QVariant(0) << u"[261]"_s;
    // A new base colour announces hasTexture (263) along with itself (258), even though both
    // colours are plain values and hasTexture stays false. Role 277 is absent because the material
    // was ready and remains so.
    QTest::addRow("baseColor") << u"baseColor"_s << QVariant(u"#ff000000"_s) << u"[258,263]"_s;
    QTest::addRow("roughness") << u"roughness"_s << QVariant(0.7) << u"[259]"_s;
    QTest::addRow("roughness NaN") << u"roughness"_s << QVariant(std::nan("")) << u"[259]"_s;
    // The map rows name a texture that is in no bundle, so the material goes from ready to unready
    // and 277 joins the map's own role.
    QTest::addRow("roughnessMap") << u"roughnessMap"_s << QVariant(u"missing"_s) << u"[260,277]"_s;
    QTest::addRow("metalness") << u"metalness"_s << QVariant(1.0) << u"[264]"_s;
    QTest::addRow("metalnessMap") << u"metalnessMap"_s << QVariant(u"missing"_s) << u"[265,277]"_s;
    QTest::addRow("indexOfRefraction") << u"indexOfRefraction"_s << QVariant(1.33) << u"[266]"_s;
    QTest::addRow("normalStrength") << u"normalStrength"_s << QVariant(0.5) << u"[267]"_s;
    QTest::addRow("normalMap") << u"normalMap"_s << QVariant(u"missing"_s) << u"[268,277]"_s;
    QTest::addRow("specularAmount") << u"specularAmount"_s << QVariant(0.2) << u"[269]"_s;
    QTest::addRow("specularTint") << u"specularTint"_s << QVariant(0.3) << u"[270]"_s;
    QTest::addRow("specularMap") << u"specularMap"_s << QVariant(u"missing"_s) << u"[271,277]"_s;
    QTest::addRow("clearcoatAmount") << u"clearcoatAmount"_s << QVariant(0.4) << u"[272]"_s;
    QTest::addRow("clearcoatMap") << u"clearcoatMap"_s << QVariant(u"missing"_s) << u"[273,277]"_s;
    QTest::addRow("clearcoatRoughnessAmount")
            << u"clearcoatRoughnessAmount"_s << QVariant(0.6) << u"[274]"_s;
    QTest::addRow("thicknessFactor") << u"thicknessFactor"_s << QVariant(2.0) << u"[275]"_s;
    QTest::addRow("thicknessMap") << u"thicknessMap"_s << QVariant(u"missing"_s) << u"[276,277]"_s;
}

void tst_View3DMaterialsListModel::bundleChangeRoles()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, roles);
    // The row has to exist before the second bundle, so that the model reports a change to it and
    // not an insertion.
    setBundle({}, {material(u"m"_s)});
    Model::View3DMaterial changed = material(u"m"_s);
    if (field == u"alphaMode") changed.alphaMode = Model::View3DMaterial::AlphaMode(value.toInt());
    if (field == u"cullMode") changed.cullMode = Model::View3DMaterial::CullMode(value.toInt());
    if (field == u"baseColor") changed.baseColor = value.toString();
    if (field == u"roughness") changed.roughness = value.toDouble();
    if (field == u"roughnessMap") changed.roughnessMap = value.toString();
    if (field == u"metalness") changed.metalness = value.toDouble();
    if (field == u"metalnessMap") changed.metalnessMap = value.toString();
    if (field == u"indexOfRefraction") changed.indexOfRefraction = value.toDouble();
    if (field == u"normalStrength") changed.normalStrength = value.toDouble();
    if (field == u"normalMap") changed.normalMap = value.toString();
    if (field == u"specularAmount") changed.specularAmount = value.toDouble();
    if (field == u"specularTint") changed.specularTint = value.toDouble();
    if (field == u"specularMap") changed.specularMap = value.toString();
    if (field == u"clearcoatAmount") changed.clearcoatAmount = value.toDouble();
    if (field == u"clearcoatMap") changed.clearcoatMap = value.toString();
    if (field == u"clearcoatRoughnessAmount") changed.clearcoatRoughnessAmount = value.toDouble();
    if (field == u"thicknessFactor") changed.thicknessFactor = value.toDouble();
    if (field == u"thicknessMap") changed.thicknessMap = value.toString();

    ModelNotifications notes(m_materials.get());
    QSignalSpy materialReady(m_materials.get(), &View3DMaterialsListModel::materialReady);
    setBundle({}, {changed});
    QCOMPARE(notes.lines, QStringList{u"change 0 1 "_s + roles});
    // Holds for the map rows too, where ready drops to false: a change of readiness caused by a
    // bundle is told by role 277 alone, and materialReady is kept for reports from the textures
    // model.
    QCOMPARE(materialReady.size(), 0);
    if (field == u"roughness" && std::isnan(value.toDouble())) {
        // A NaN never equals itself: the next identical bundle reports it again.
        notes.lines.clear();
        setBundle({}, {changed});
        QCOMPARE(notes.lines, QStringList{u"change 0 1 [259]"_s});
    }
}

void tst_View3DMaterialsListModel::baseColourToColourValueMakesReady()
{
    setBundle({texture(u"brick"_s)}, {material(u"wall"_s, u"brick"_s)});
    QCOMPARE(role(0, View3DMaterialsListModel::ReadyRole).toBool(), false);
    ModelNotifications notes(m_materials.get());
    QSignalSpy materialReady(m_materials.get(), &View3DMaterialsListModel::materialReady);
    // "brick" stays in the bundle and its image never arrives. The row becomes ready only because
    // it no longer names that texture, hence 277 next to the two base colour roles.
    setBundle({texture(u"brick"_s)}, {material(u"wall"_s, u"#ff202020"_s)});
    QCOMPARE(notes.lines, QStringList{u"change 0 1 [258,263,277]"_s});
    QCOMPARE(materialReady.size(), 0);
    QCOMPARE(role(0, View3DMaterialsListModel::ReadyRole).toBool(), true);
}

void tst_View3DMaterialsListModel::identicalBundleAndEmptyBundle()
{
    const std::vector<Model::View3DMaterial> materials{material(u"a"_s), material(u"b"_s),
                                                       material(u"c"_s)};
    setBundle({}, materials);
    // Recording starts after the first bundle, so the three insertions don't appear in the list.
    ModelNotifications notes(m_materials.get());
    setBundle({}, materials);
    // The same materials again (another item's save): no row is told.
    QCOMPARE(notes.lines, QStringList());
    notes.lines.clear();
    setBundle({}, {});
    // Rows go one at a time from the front: once "a" is removed, "b" becomes row 0, so the same
    // line appears three times.
    QCOMPARE(notes.lines, (QStringList{u"remove 0 1"_s, u"remove 0 1"_s, u"remove 0 1"_s}));
    QCOMPARE(m_materials->rowCount(), 0);
}

TARVIK_TEST_MAIN(tst_View3DMaterialsListModel)
#include "tst_view3dmaterialslistmodel.moc"
