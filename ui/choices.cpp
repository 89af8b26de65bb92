#include "ui/choices.h"

#include <QSettings>

namespace pelmox {

namespace {

constexpr char kModelKey[] = "model";
constexpr char kKeepFolderKey[] = "keepFolder";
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

}  // namespace

std::optional<Model> modelNamed(const QString& value) {
    for (const ModelChoice& choice : kModelChoices) {
        if (value.compare(QLatin1String(choice.option), Qt::CaseInsensitive) == 0) {
            return choice.model;
        }
    }
    return std::nullopt;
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
    return choices;
}

void saveChoices(const RememberedChoices& choices) {
    QSettings stored = settings();
    stored.setValue(QLatin1String(kModelKey), QLatin1String(modelChoice(choices.model).option));
    stored.setValue(QLatin1String(kKeepFolderKey), choices.keepFolder);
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
        std::optional<Model> model;
        qsizetype used = 0;
        if (arg.startsWith(kModelOption + QLatin1Char('='))) {
            model = modelNamed(arg.mid(kModelOption.size() + 1));
            used = 1;
        } else if (arg == kModelOption && i + 1 < arguments.size()) {
            model = modelNamed(arguments.at(i + 1));
            used = 2;
        }
        if (!model) {
            break;  // the file, or something that is taken as one
        }
        taken.model = model;
        i += used;
    }
    taken.arguments.append(arguments.mid(i));
    return taken;
}

}  // namespace pelmox
