/*
 * Exercises the wrapper that holds a four-stem mask model to its contract, and the bundle lookup
 * that decides whether a model may be offered. A case starts from a TestMaskModel that meets the
 * contract, or from a verification file that passes, and changes one thing, so a refusal can be
 * traced to that change. Wrapper failures arrive as exceptions, which modelFailureOf turns into
 * values; bundle failures arrive as an empty optional, which status() turns into text. The bundle
 * cases build a temporary resource folder first, and the loading test runs on TestModelRuntime.
 */
#include "Veltrane/Stems/ZaveSeparationBundle.h"
#include "Veltrane/Stems/ZaveSeparationModel.h"
#include "Veltrane/Stems/ZaveSeparationStream.h"

#include "Common/Json.h"
#include "Stems/TestMaskModel.h"
#include "Veltrane/AudioLibrary/ZaveStemProject.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <limits>

namespace {

using testsupport::TestMaskModel;
using Type = platform::MultiArray::ElementType;
using ModelFailure = ZaveSeparationModel::Failure;

// Catches only the model's own Error. An empty result means f returned normally; another kind of
// exception leaves the helper and fails the test, so it cannot pass for a refusal.
template <class F>
std::optional<ModelFailure> modelFailureOf(F&& f) {
    try {
        f();
    } catch (const ZaveSeparationModel::Error& e) {
        return e.kind();
    }
    return std::nullopt;
}

// Fills one whole input block. The default of 1.0 is a valid magnitude, so when a test changes one
// element, a failure comes from that element.
std::vector<float> magnitudes(float fill = 1.0f) { return std::vector<float>(ZaveSeparationStream::blockSize, fill); }

} // namespace

TEST(SeparationModel, RefusesModelsOutsideTheContractAtConstruction) {
    struct Case {
        const char* name;
        std::function<void(TestMaskModel&)> change;
    };
    // Each row starts from the contract's features and breaks one point: a name, a count, an
    // element type or a shape. The extra input is also renamed, so that its count is at fault and
    // not a duplicate name.
    const Case cases[] = {
        {"input renamed", [](TestMaskModel& m) { m.inputFeatures[0].name = QStringLiteral("mix"); }},
        {"extra input", [](TestMaskModel& m) { m.inputFeatures.push_back(m.inputFeatures[0]), m.inputFeatures[1].name = "x"; }},
        {"extra output",
         [](TestMaskModel& m) {
             m.outputFeatures.push_back({QStringLiteral("piano_spectrogram_mul"), ZaveSeparationModel::shape, Type::float32});
         }},
        {"missing output", [](TestMaskModel& m) { m.outputFeatures.pop_back(); }},
        {"16-bit output", [](TestMaskModel& m) { m.outputFeatures[2].type = Type::float16; }},
        {"not a multi-array", [](TestMaskModel& m) { m.outputFeatures[1].shape.reset(); }},
        {"other shape", [](TestMaskModel& m) { m.inputFeatures[0].shape = std::vector<std::int64_t>{512, 1024, 2}; }},
        {"other frames", [](TestMaskModel& m) { m.outputFeatures[3].shape = std::vector<std::int64_t>{1, 256, 1024, 2}; }},
    };
    for (const Case& c : cases) {
        auto model = std::make_unique<TestMaskModel>();
        // The change must come before the move: the features are checked in the wrapper's
        // constructor, which takes the model over.
        c.change(*model);
        EXPECT_EQ(modelFailureOf([&] { ZaveSeparationModel wrapped(std::move(model)); }), ModelFailure::contract)
            << c.name;
    }
    // The control case: the unchanged test model is accepted, so the refusals above are due to the
    // changes.
    EXPECT_EQ(modelFailureOf([] { ZaveSeparationModel wrapped(std::make_unique<TestMaskModel>()); }), std::nullopt);
}

TEST(SeparationModel, PredictChecksMagnitudesAndReadsPaddedOutputs) {
    auto owned = std::make_unique<TestMaskModel>();
    // Spreads the output frames 2055 floats apart instead of 2048. Frame 3, bin 41, right then
    // lies at 3·2055 + 83 = 6248 in the output's storage but must come back at 3·2048 + 83 = 6227,
    // so reading the storage without its strides would fail here.
    owned->padding = 7;
    // Taken before the move, because the wrapper owns the model afterwards. The pointer is valid
    // only while the wrapper lives; it is used to read the prediction count.
    TestMaskModel* model = owned.get();
    ZaveSeparationModel wrapped(std::move(owned));

    auto block = magnitudes(0.0f);
    block[2048 * 3 + 2 * 41 + 1] = 0.75f; // frame 3, bin 41 (440 Hz), right: the tone's stem
    block[2048 * 9 + 2 * 300] = 0.5f;     // frame 9, bin 300, left: the other stem
    block[5] = -0.0f;                     // a negative zero passes
    const auto estimates = wrapped.predict(block);
    ASSERT_EQ(estimates.size(), 4u);
    EXPECT_EQ(estimates[0][2048 * 3 + 2 * 41 + 1], 0.75f);
    EXPECT_EQ(estimates[1][2048 * 3 + 2 * 41 + 1], 0.0f);
    EXPECT_EQ(estimates[1][2048 * 9 + 2 * 300], 0.5f);
    EXPECT_EQ(estimates[0][2048 * 9 + 2 * 300], 0.0f);
    EXPECT_EQ(model->predictions, 1);

    // The tiny negative shows that the check has no tolerance below zero, while the -0.0 above is
    // let through.
    for (float bad : {-1e-30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        auto b = magnitudes();
        b[1000] = bad;
        EXPECT_EQ(modelFailureOf([&] { wrapped.predict(b); }), ModelFailure::invalidMagnitude) << bad;
    }
    EXPECT_EQ(modelFailureOf([&] { wrapped.predict(std::vector<float>(100)); }), ModelFailure::invalidMagnitude);
    // Still one: the refused blocks, the short one included, never reached the model.
    EXPECT_EQ(model->predictions, 1);
}

TEST(SeparationModel, RefusesMalformedOutputs) {
    struct Case {
        const char* name;
        std::function<void(const QString&, platform::FeatureValue&)> tamper;
    };
    // Applies a change to the bass output alone. The other three outputs stay valid, so the
    // wrapper has to check more than the first one.
    const auto onBass = [](auto change) {
        return [change](const QString& name, platform::FeatureValue& value) {
            if (name == QStringLiteral("bass_spectrogram_mul"))
                change(value);
        };
    };
    // With no padding, storage[10] is frame 0, bin 5, left. The last row keeps the full shape and
    // strides but holds only 100 floats, so the size must be checked before elements are read
    // through the strides.
    const Case cases[] = {
        {"not a multi-array", onBass([](platform::FeatureValue& v) { v.reset(); })},
        {"16-bit", onBass([](platform::FeatureValue& v) { v->type = Type::float16; })},
        {"other shape", onBass([](platform::FeatureValue& v) { v->shape = {1, 512, 1024, 1}; })},
        {"NaN", onBass([](platform::FeatureValue& v) { v->storage[10] = std::numeric_limits<float>::quiet_NaN(); })},
        {"negative", onBass([](platform::FeatureValue& v) { v->storage[10] = -0.5f; })},
        {"short storage", onBass([](platform::FeatureValue& v) { v->storage.resize(100); })},
    };
    for (const Case& c : cases) {
        auto model = std::make_unique<TestMaskModel>();
        model->tamper = c.tamper;
        ZaveSeparationModel wrapped(std::move(model));
        EXPECT_EQ(modelFailureOf([&] { wrapped.predict(magnitudes()); }), ModelFailure::invalidOutput) << c.name;
    }
}

namespace {

// A resource folder with the Separation folder's verification file and, unless told, the model.
struct Resources {
    // Declared before separation, whose initializer reads its path; members are initialized in
    // declaration order. The folder is deleted with this object, so a path from verified() is of
    // use only while the object lives.
    QTemporaryDir dir;
    QString separation = dir.path() + QStringLiteral("/Separation");

    // The model folder is created empty. The lookup accepts it that way, so these tests depend on
    // the folder's presence and not on its content.
    explicit Resources(const QByteArray& verification, bool withModel = true) {
        QDir().mkpath(separation);
        if (withModel)
            QDir().mkpath(separation + QStringLiteral("/SpleeterFourStems.mlmodelc"));
        // Closed when the constructor ends, so the bytes are on disk before verified() reads them.
        QFile file(separation + QStringLiteral("/verification.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(verification);
    }
    std::optional<QString> verified() const { return ZaveSeparationBundle::verifiedModel(dir.path()); }
};

// Returns a fresh, passing record on each call. The digest follows the constant in
// ZaveStemGeneration, but the revision is literal text here and has to be changed by hand when the
// expected revision changes.
common::json::Value verification() {
    return {{"archiveSHA256", ZaveStemGeneration::expectedWeightsArchiveSHA256.toStdString()},
            {"adapterRevision", "spleeter-four-stem-periodic-hann-leading-pad-v1"},
            {"coreMLParity", true},
            {"streamingParity", true},
            {"fileParity", true}};
}

QByteArray verificationBytes(const common::json::Value& v) { return common::json::writeBytes(v); }

} // namespace

TEST(SeparationBundle, AcceptsOnlyAMatchingVerificationBesideAModelFolder) {
    const Resources good(verificationBytes(verification()));
    EXPECT_EQ(good.verified(), good.separation + QStringLiteral("/SpleeterFourStems.mlmodelc"));
    EXPECT_EQ(ZaveSeparationBundle::status(good.verified()), QStringLiteral("Local separation · vocals / drums / bass / other"));

    struct Case {
        const char* name;
        std::function<void(common::json::Value&)> change;
    };
    // Digest and revision must match exactly, letter case included. The parity entries must be
    // present and boolean: the text "true" is refused.
    const Case cases[] = {
        {"digest in upper case",
         [](auto& v) { v["archiveSHA256"] = ZaveStemGeneration::expectedWeightsArchiveSHA256.toUpper().toStdString(); }},
        {"other digest", [](auto& v) { v["archiveSHA256"] = std::string(64, 'a'); }},
        {"other revision", [](auto& v) { v["adapterRevision"] = "spleeter-four-stem-v0"; }},
        {"Core ML parity failed", [](auto& v) { v["coreMLParity"] = false; }},
        {"streaming parity failed", [](auto& v) { v["streamingParity"] = false; }},
        {"file parity failed", [](auto& v) { v["fileParity"] = false; }},
        {"key missing", [](auto& v) { v.erase("fileParity"); }},
        {"parity as text", [](auto& v) { v["fileParity"] = "true"; }},
    };
    for (const Case& c : cases) {
        auto v = verification();
        c.change(v);
        const Resources r(verificationBytes(v));
        EXPECT_EQ(r.verified(), std::nullopt) << c.name;
        EXPECT_EQ(ZaveSeparationBundle::status(r.verified()),
                  QStringLiteral("Separation unavailable · no verified model installed"))
            << c.name;
    }
}

TEST(SeparationBundle, RefusesOversizedUnreadableOrMissingPieces) {
    QByteArray padded = verificationBytes(verification());
    // Trailing spaces are legal JSON, so the record stays valid and only its size changes. That
    // ties the refusal at 16385 bytes to the size limit.
    padded.append(QByteArray(16384 - padded.size(), ' '));
    EXPECT_TRUE(Resources(padded).verified()); // 16384 bytes: the largest accepted
    padded.append(' ');
    EXPECT_EQ(Resources(padded).verified(), std::nullopt);

    EXPECT_EQ(Resources("{not json").verified(), std::nullopt);
    EXPECT_EQ(Resources(verificationBytes(verification()), false).verified(), std::nullopt);
    // The model is a file, not a compiled model folder.
    Resources file(verificationBytes(verification()), false);
    // The fixture was built without the model folder, which leaves the name free for a plain file;
    // opening it for writing creates it.
    QFile model(file.separation + QStringLiteral("/SpleeterFourStems.mlmodelc"));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.verified(), std::nullopt);

    EXPECT_EQ(ZaveSeparationBundle::verifiedModel(std::nullopt), std::nullopt);
    // Exists but has no Separation folder inside, unlike the case above, where there is no
    // resource path at all.
    QTemporaryDir empty;
    EXPECT_EQ(ZaveSeparationBundle::verifiedModel(empty.path()), std::nullopt);
}

// A verified folder is not enough for the available status: loadableModel also loads the model and
// holds it to the wrapper's contract.
TEST(SeparationBundle, FilesThatVerifyAreAvailableOnlyWhenTheRuntimeLoadsTheModel) {
    const Resources placed(verificationBytes(verification()));
    ASSERT_TRUE(placed.verified());
    const QString available = QStringLiteral("Local separation · vocals / drums / bass / other");
    const QString unavailable = QStringLiteral("Separation unavailable · no verified model installed");
    struct Case {
        const char* name;
        std::function<void(testsupport::TestModelRuntime&)> prepare;
        bool usable;
    };
    const Case cases[] = {
        {"loads and meets the contract", [](auto&) {}, true},
        {"the runtime refuses the model", [](auto& r) { r.refuses = true; }, false},
        {"loads, but with an output missing",
         [](auto& r) { r.configure = [](testsupport::TestMaskModel& m) { m.outputFeatures.pop_back(); }; }, false},
    };
    for (const Case& c : cases) {
        // A new runtime per row keeps the refusal, the configuration and the recorded units of one
        // row out of the next.
        testsupport::TestModelRuntime runtime;
        c.prepare(runtime);
        const auto model = ZaveSeparationBundle::loadableModel(placed.verified(), runtime);
        EXPECT_EQ(model.has_value(), c.usable) << c.name;
        EXPECT_EQ(ZaveSeparationBundle::status(model), c.usable ? available : unavailable) << c.name;
        // lastUnits starts as all, so cpuOnly can only have been set by the load itself.
        if (c.usable)
            EXPECT_EQ(runtime.lastUnits, platform::ComputeUnits::cpuOnly) << "loaded as a run loads it";
    }
    testsupport::TestModelRuntime runtime;
    EXPECT_EQ(ZaveSeparationBundle::loadableModel(std::nullopt, runtime), std::nullopt);
    EXPECT_EQ(runtime.loads, 0);
}

// Pins the state of a build without a bundled model. Bundling one means these expectations have to
// change with it.
TEST(SeparationBundle, ThisBuildShipsNoModel) {
    EXPECT_EQ(ZaveSeparationBundle::modelURL(), std::nullopt);
    EXPECT_EQ(ZaveSeparationBundle::status(), QStringLiteral("Separation unavailable · no verified model installed"));
    EXPECT_THROW(platform::ModelRuntime::system().load(QStringLiteral("/tmp"), platform::ComputeUnits::cpuOnly),
                 platform::ModelRuntimeError);
}
