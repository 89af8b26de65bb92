#include "ui/choices.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>

#include "engine/option_names.h"
#include "engine/option_table.h"

namespace pelmox {

namespace {

constexpr char kModelKey[] = "model";
constexpr char kKeepFolderKey[] = "keepFolder";
constexpr char kEncodingKey[] = "encoding";
constexpr char kReplaceMissingKey[] = "replaceMissing";
constexpr char kSplitKey[] = "split";
constexpr char kKindKey[] = "kind";
constexpr char kLastFolderKey[] = "lastFolder";
constexpr char kReplaceKey[] = "replace";
constexpr char kGroupKey[] = "group";
constexpr char kGroupNameKey[] = "groupName";
constexpr char kReadBackKey[] = "readBackAs";
constexpr char kAlsoForKey[] = "alsoFor";
constexpr char kMarkdownValue[] = "markdown";
constexpr char kTextValue[] = "text";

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

// The window's words for what is wrong with the batch run's arguments: a sentence, and the
// valid values on a line of their own.
QString batchProblem(const ParsedArguments& parsed) {
    const QString option = QString::fromStdString(parsed.option);
    const QString valid =
        QStringLiteral("\r\nValid values: ") + QString::fromStdString(parsed.valid);
    switch (parsed.error) {
        case ArgumentError::kUnknownOption:
            return QStringLiteral("Unknown option ") + option + QLatin1Char('.');
        case ArgumentError::kNeedsValue:
            return option + QStringLiteral(" needs a value.") + valid;
        case ArgumentError::kUnknownValue:
            return QStringLiteral("Unknown value \"") + QString::fromStdString(parsed.value) +
                   QStringLiteral("\" for ") + option + QLatin1Char('.') + valid;
        case ArgumentError::kGroupNeedsName:
            return option + QStringLiteral(" needs a name.");
        case ArgumentError::kGroupAndReadBack:
            return QStringLiteral("--group writes a group file, and ") + option +
                   QStringLiteral(" reads files back: choose one.");
        case ArgumentError::kNone:
        case ArgumentError::kNoFile:
            break;
    }
    return {};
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
    if (arguments.isEmpty()) {
        return taken;
    }
    taken.arguments.append(arguments.first());  // the program itself
    const QStringList given = arguments.mid(1);
    std::vector<std::string> args;
    for (const QString& arg : given) {
        args.push_back(arg.toStdString());
    }
    // A file that happens to carry an option's name converted before and still does: where
    // the arguments are wrong, such a file stands in them as a plain name, and the parse is
    // tried again.
    ParsedArguments parsed = parseArguments(args);
    for (qsizetype k = 0; k < given.size() && !parsed.ok() && !parsed.help && !parsed.version &&
                          parsed.error != ArgumentError::kNoFile;
         ++k) {
        if (given.at(k).startsWith(QLatin1Char('-')) && QFileInfo::exists(given.at(k))) {
            args[static_cast<std::size_t>(k)] = "file";
            parsed = parseArguments(args);
        }
    }
    if (parsed.error == ArgumentError::kNoFile) {
        return taken;  // options alone: the window, for interactive use
    }
    if (parsed.help || parsed.version) {
        taken.error = QString::fromStdString(parsed.help ? "--help" : "--version") +
                      QStringLiteral(" stands alone: pelmox ") +
                      QString::fromStdString(parsed.help ? "--help" : "--version") +
                      QLatin1Char('.');
        return taken;
    }
    if (!parsed.ok()) {
        taken.error = batchProblem(parsed);
        return taken;
    }
    for (const std::size_t at : parsed.fileAt) {
        taken.files.append(given.at(static_cast<qsizetype>(at)));
    }
    // Which options were given, so that only they override the remembered choices: the
    // parsed options hold a default for each one that was not.
    std::vector<OptionId> named;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string_view arg = args[at];
        if (arg == "--") {
            break;
        }
        for (const OptionEntry& entry : optionTable()) {
            const bool joined = entry.takesValue && arg.size() > entry.name.size() &&
                                arg.substr(0, entry.name.size()) == entry.name &&
                                arg[entry.name.size()] == '=';
            if (arg == entry.name || (!entry.alias.empty() && arg == entry.alias) || joined) {
                named.push_back(entry.id);
                at += entry.takesValue && !joined ? 1 : 0;  // past its value
                break;
            }
        }
    }
    auto was = [&named](OptionId id) {
        return std::find(named.begin(), named.end(), id) != named.end();
    };
    const ConversionOptions& options = parsed.options;
    if (was(OptionId::kModel)) {
        taken.models = parsed.models;
    }
    if (was(OptionId::kEncoding)) {
        taken.encoding = options.encoding;
    }
    if (was(OptionId::kInput)) {
        taken.input = options.inputKind;
    }
    if (was(OptionId::kKind)) {
        taken.kind = options.kind;
    }
    taken.keepFolder = options.keepFolder;
    taken.replaceMissing = options.replaceMissing;
    taken.split = options.split;
    taken.replace = options.replace;
    taken.toText = parsed.toText;
    taken.toMarkdown = parsed.toMarkdown;
    if (parsed.group) {
        taken.group = QString::fromStdString(*parsed.group);
    }
    taken.arguments.append(taken.files);
    return taken;
}

}  // namespace pelmox
