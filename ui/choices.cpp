#include "ui/choices.h"

#include <QFileInfo>
#include <QSettings>

#include "engine/option_names.h"

namespace pelmox {

namespace {

constexpr char kModelKey[] = "model";
constexpr char kKeepFolderKey[] = "keepFolder";
constexpr char kEncodingKey[] = "encoding";
constexpr char kReplaceMissingKey[] = "replaceMissing";
constexpr char kSplitKey[] = "split";
constexpr char kKindKey[] = "kind";
constexpr char kLastFolderKey[] = "lastFolder";
const QString kModelOption = QStringLiteral("--model");

QString& choicesFile() {
    static QString file;
    return file;
}

// The program's own settings file (pelmox/pelmox.conf under ~/.config on Linux, the registry
// key HKEY_CURRENT_USER\Software\pelmox\pelmox on Windows), whatever names the application
// was given.
QSettings settings() {
    if (!choicesFile().isEmpty()) {
        return QSettings(choicesFile(), QSettings::IniFormat);
    }
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pelmox"),
                     QStringLiteral("pelmox"));
}

QString modelError(const QString& spelled) {
    const QString valid = QString::fromStdString(validModels());
    return (spelled.isEmpty() ? kModelOption + QStringLiteral(" needs a value.")
                              : QStringLiteral("Unknown value \"") + spelled +
                                    QStringLiteral("\" for ") + kModelOption + QLatin1Char('.')) +
           QStringLiteral("\r\nValid values: ") + valid;
}

}  // namespace

std::optional<Model> modelNamed(const QString& value) {
    return modelNamed(std::string_view(value.toStdString()));
}

const ModelChoice& modelChoice(Model model) {
    for (const ModelChoice& choice : kModelChoices) {
        if (choice.model == model) {
            return choice;
        }
    }
    return kModelChoices[0];
}

RememberedChoices loadChoices() {
    const QSettings stored = settings();
    RememberedChoices choices;
    choices.model =
        modelNamed(stored.value(QLatin1String(kModelKey)).toString()).value_or(choices.model);
    choices.keepFolder = stored.value(QLatin1String(kKeepFolderKey), false).toBool();
    choices.encoding =
        encodingNamed(stored.value(QLatin1String(kEncodingKey)).toString().toStdString())
            .value_or(choices.encoding);
    choices.replaceMissing = stored.value(QLatin1String(kReplaceMissingKey), false).toBool();
    choices.split = stored.value(QLatin1String(kSplitKey), false).toBool();
    choices.kind = kindNamed(stored.value(QLatin1String(kKindKey)).toString().toStdString())
                       .value_or(choices.kind);
    return choices;
}

void saveChoices(const RememberedChoices& choices) {
    QSettings stored = settings();
    stored.setValue(QLatin1String(kModelKey), QLatin1String(modelOption(choices.model)));
    stored.setValue(QLatin1String(kKeepFolderKey), choices.keepFolder);
    stored.setValue(QLatin1String(kEncodingKey), QLatin1String(encodingOption(choices.encoding)));
    stored.setValue(QLatin1String(kReplaceMissingKey), choices.replaceMissing);
    stored.setValue(QLatin1String(kSplitKey), choices.split);
    stored.setValue(QLatin1String(kKindKey), QLatin1String(kindOption(choices.kind)));
}

QString lastFolder() {
    return settings().value(QLatin1String(kLastFolderKey)).toString();
}

void rememberFolder(const QString& folder) {
    QSettings stored = settings();
    stored.setValue(QLatin1String(kLastFolderKey), folder);
}

void keepChoicesIn(const QString& iniFile) {
    choicesFile() = iniFile;
}

BatchArguments takeBatchOptions(const QStringList& arguments) {
    BatchArguments taken;
    qsizetype i = 0;
    if (i < arguments.size()) {
        taken.arguments.append(arguments.at(i++));  // the program itself
    }
    while (i < arguments.size()) {
        const QString& arg = arguments.at(i);
        QString spelled;
        qsizetype used = 0;
        if (arg.startsWith(kModelOption + QLatin1Char('='))) {
            spelled = arg.mid(kModelOption.size() + 1);
            used = 1;
        } else if (arg == kModelOption) {
            spelled = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
            used = i + 1 < arguments.size() ? 2 : 1;
        } else {
            break;  // the file
        }
        const std::optional<Model> model = modelNamed(spelled);
        if (!model) {
            // A file that happens to carry the option's name converted before and still does.
            if (!QFileInfo::exists(arg)) {
                taken.error = modelError(spelled);
            }
            break;
        }
        taken.model = model;
        i += used;
    }
    taken.arguments.append(arguments.mid(i));
    return taken;
}

}  // namespace pelmox
