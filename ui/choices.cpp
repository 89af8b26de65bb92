#include "ui/choices.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>

#include "engine/option_names.h"

namespace pelmox {

namespace {

constexpr char kModelKey[] = "model";
constexpr char kKeepFolderKey[] = "keepFolder";
constexpr char kEncodingKey[] = "encoding";
constexpr char kReplaceMissingKey[] = "replaceMissing";
constexpr char kSplitKey[] = "split";
constexpr char kKindKey[] = "kind";
constexpr char kReplaceKey[] = "replace";
constexpr char kGroupKey[] = "group";
constexpr char kGroupNameKey[] = "groupName";
constexpr char kReadBackKey[] = "readBackAs";
constexpr char kAlsoForKey[] = "alsoFor";
constexpr char kMarkdownValue[] = "markdown";
constexpr char kTextValue[] = "text";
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

QString valueError(const QString& option, const QString& spelled, const std::string& valid) {
    return (spelled.isEmpty() ? option + QStringLiteral(" needs a value.")
                              : QStringLiteral("Unknown value \"") + spelled +
                                    QStringLiteral("\" for ") + option + QLatin1Char('.')) +
           QStringLiteral("\r\nValid values: ") + QString::fromStdString(valid);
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
    choices.replace = stored.value(QLatin1String(kReplaceKey), false).toBool();
    choices.group = stored.value(QLatin1String(kGroupKey), false).toBool();
    const QString groupName = stored.value(QLatin1String(kGroupNameKey)).toString().trimmed();
    if (!groupName.isEmpty()) {
        choices.groupName = groupName;
    }
    choices.toMarkdown =
        stored.value(QLatin1String(kReadBackKey)).toString() == QLatin1String(kMarkdownValue);
    // A list of the --model values; one the program no longer knows is left out.
    const QStringList alsoFor =
        stored.value(QLatin1String(kAlsoForKey)).toString().split(QLatin1Char(','));
    for (const Model model : kModels) {
        for (const QString& named : alsoFor) {
            if (modelNamed(named) == model) {
                choices.alsoFor.push_back(model);
                break;
            }
        }
    }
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
    stored.setValue(QLatin1String(kReplaceKey), choices.replace);
    stored.setValue(QLatin1String(kGroupKey), choices.group);
    stored.setValue(QLatin1String(kGroupNameKey), choices.groupName);
    stored.setValue(QLatin1String(kReadBackKey),
                    QLatin1String(choices.toMarkdown ? kMarkdownValue : kTextValue));
    QStringList alsoFor;
    for (const Model model : choices.alsoFor) {
        alsoFor.append(QLatin1String(modelOption(model)));
    }
    stored.setValue(QLatin1String(kAlsoForKey), alsoFor.join(QLatin1Char(',')));
}

bool RememberedChoices::operator==(const RememberedChoices& other) const {
    return model == other.model && keepFolder == other.keepFolder && encoding == other.encoding &&
           replaceMissing == other.replaceMissing && split == other.split && kind == other.kind &&
           replace == other.replace && group == other.group && groupName == other.groupName &&
           toMarkdown == other.toMarkdown && alsoFor == other.alsoFor;
}

QString choicesSummary(const RememberedChoices& choices) {
    const RememberedChoices defaults;
    QStringList differs;
    for (const EncodingChoiceLabel& choice : kEncodingChoices) {
        if (choice.encoding == choices.encoding && choice.encoding != defaults.encoding) {
            differs.append(QString::fromLatin1(choice.label));
        }
    }
    if (choices.keepFolder) {
        differs.append(QStringLiteral("folder of the first line"));
    }
    if (choices.replaceMissing) {
        differs.append(QStringLiteral("stand-ins"));
    }
    if (choices.replace) {
        differs.append(QStringLiteral("replaces older"));
    }
    if (choices.group) {
        differs.append(QStringLiteral("group \"") + choices.groupName + QLatin1Char('"'));
    }
    if (choices.toMarkdown) {
        differs.append(QStringLiteral("reads back as Markdown"));
    }
    QStringList also;
    for (const Model model : choices.alsoFor) {
        // The calculator's name without its extension or the models that share it.
        also.append(QString::fromLatin1(modelChoice(model).label)
                        .section(QStringLiteral(" ("), 0, 0)
                        .section(QStringLiteral(" / "), 0, 0));
    }
    if (!also.isEmpty()) {
        differs.append(QStringLiteral("also for ") + also.join(QStringLiteral(", ")));
    }
    return differs.isEmpty() ? QStringLiteral("As they come") : differs.join(QStringLiteral(", "));
}

QString modelLabel(Model model, VariableKind kind) {
    const QString name =
        QString::fromLatin1(modelChoice(model).label).section(QStringLiteral(" ("), 0, 0);
    const FileKind file =
        kind == VariableKind::kText ? FileKind::kTextEditor : FileKind::kNoteFolio;
    return name + QStringLiteral(" (.") + QLatin1String(extensionOf(model, file)) +
           QLatin1Char(')');
}

std::vector<Model> modelsOfRun(Model chosen, const std::vector<Model>& alsoFor) {
    std::vector<Model> models{chosen};
    for (const Model model : alsoFor) {
        if (std::find(models.begin(), models.end(), model) == models.end()) {
            models.push_back(model);
        }
    }
    return models;
}

void keepChoicesIn(const QString& iniFile) {
    choicesFile() = iniFile;
}

BatchArguments takeBatchOptions(const QStringList& arguments) {
    BatchArguments taken;
    if (!arguments.isEmpty()) {
        taken.arguments.append(arguments.first());  // the program itself
    }
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size() && taken.error.isEmpty(); ++i) {
        const QString& arg = arguments.at(i);
        if (optionsEnded || arg.size() < 2 || !arg.startsWith(QLatin1Char('-'))) {
            taken.files.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const QString option = arg.section(QLatin1Char('='), 0, 0);
        const bool joined = arg.size() > option.size();
        // The value after "=", or the next argument.
        auto value = [&]() {
            if (joined) {
                return arg.mid(option.size() + 1);
            }
            return i + 1 < arguments.size() ? arguments.at(++i) : QString();
        };
        QString error;
        if (!joined && option == QLatin1String("--keep-folder")) {
            taken.keepFolder = true;
        } else if (!joined && option == QLatin1String("--replace-missing")) {
            taken.replaceMissing = true;
        } else if (!joined && option == QLatin1String("--split")) {
            taken.split = true;
        } else if (!joined && option == QLatin1String("--replace")) {
            taken.replace = true;
        } else if (!joined && option == QLatin1String("--to-text")) {
            taken.toText = true;
        } else if (!joined && option == QLatin1String("--to-markdown")) {
            taken.toMarkdown = true;
        } else if (option == kModelOption) {
            const QString spelled = value();
            taken.models.clear();
            for (const QString& one : spelled.split(QLatin1Char(','))) {
                const std::optional<Model> model = modelNamed(one);
                if (!model) {
                    error = valueError(option, spelled, validModels());
                    break;
                }
                if (std::find(taken.models.begin(), taken.models.end(), *model) ==
                    taken.models.end()) {
                    taken.models.push_back(*model);
                }
            }
        } else if (option == QLatin1String("--encoding")) {
            const QString spelled = value();
            taken.encoding = encodingNamed(spelled.toStdString());
            if (!taken.encoding) {
                error = valueError(option, spelled, validEncodings());
            }
        } else if (option == QLatin1String("--input")) {
            const QString spelled = value();
            taken.input = inputKindNamed(spelled.toStdString());
            if (!taken.input) {
                error = valueError(option, spelled, validInputKinds());
            }
        } else if (option == QLatin1String("--kind")) {
            const QString spelled = value();
            taken.kind = kindNamed(spelled.toStdString());
            if (!taken.kind) {
                error = valueError(option, spelled, validKinds());
            }
        } else if (option == QLatin1String("--group")) {
            taken.group = value();
            if (taken.group->isEmpty()) {
                error = option + QStringLiteral(" needs a name.");
            }
        } else {
            error = QStringLiteral("Unknown option ") + option + QLatin1Char('.');
        }
        if (!error.isEmpty()) {
            // A file that happens to carry an option's name converted before and still does.
            if (QFileInfo::exists(arg)) {
                taken.files.append(arg);
            } else {
                taken.error = error;
            }
        }
    }
    if (taken.error.isEmpty() && taken.group && taken.toText) {
        taken.error = QStringLiteral(
            "--group writes a group file, and --to-text reads files back: choose one.");
    }
    taken.arguments.append(taken.files);
    return taken;
}

}  // namespace pelmox
