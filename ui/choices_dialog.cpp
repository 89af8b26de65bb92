/*
 * Builds the Choices dialog's controls from the tables in ui/choices.h, giving each item the enum
 * or flag it stands for as its data, so that setChoices selects an item by that data and choices()
 * reads it back. setChoices keeps a copy of everything it is given, and choices() starts from that
 * copy, so the fields the dialog has no control for (calculator, split, document kind) come back
 * unchanged. Until setChoices is called, that copy holds the defaults. The also-for boxes follow
 * kModelChoices' order, and both methods pair box i with table entry i.
 */
#include "ui/choices_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/option_names.h"

namespace pelmox {

ChoicesDialog::ChoicesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ChoicesDialog"));
    setWindowTitle(QStringLiteral("Choices"));

    encodingLabel = new QLabel(QStringLiteral("Text &encoding:"), this);
    encodingBox = new QComboBox(this);
    encodingBox->setObjectName(QStringLiteral("encodingBox"));
    for (const EncodingChoiceLabel& choice : kEncodingChoices) {
        // The data is the enum as an int; setChoices looks items up with findData on the same int,
        // and choices() casts it back.
        encodingBox->addItem(QString::fromLatin1(choice.label), static_cast<int>(choice.encoding));
    }
    encodingLabel->setBuddy(encodingBox);

    keepFolderBox = new QCheckBox(
        QStringLiteral("Put the notes into the &folder named on the first line"), this);
    keepFolderBox->setObjectName(QStringLiteral("keepFolderBox"));
    replaceMissingBox =
        new QCheckBox(QStringLiteral("&Replace characters the calculator lacks"), this);
    replaceMissingBox->setObjectName(QStringLiteral("replaceMissingBox"));
    replaceBox = new QCheckBox(QStringLiteral("Replace an &older document of the same name"), this);
    replaceBox->setObjectName(QStringLiteral("replaceBox"));

    groupBox = new QCheckBox(QStringLiteral("One &group file of several files"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupNameLabel = new QLabel(QStringLiteral("Group &name:"), this);
    groupNameEdit = new QLineEdit(this);
    groupNameEdit->setObjectName(QStringLiteral("groupNameEdit"));
    groupNameLabel->setBuddy(groupNameEdit);
    // The name is asked only where it is used.
    connect(groupBox, &QCheckBox::toggled, groupNameEdit, &QWidget::setEnabled);

    readBackLabel = new QLabel(QStringLiteral("Read &back as:"), this);
    readBackBox = new QComboBox(this);
    readBackBox->setObjectName(QStringLiteral("readBackBox"));
    for (const ReadBackChoice& choice : kReadBackChoices) {
        readBackBox->addItem(QString::fromLatin1(choice.label), choice.toMarkdown);
    }
    readBackLabel->setBuddy(readBackBox);

    alsoForLabel = new QLabel(QStringLiteral("Also for:"), this);
    auto* alsoForRow = new QHBoxLayout;
    for (const ModelChoice& choice : kModelChoices) {
        auto* box = new QCheckBox(
            QString::fromLatin1(choice.label).section(QStringLiteral(" ("), 0, 0), this);
        // The object name takes the engine's command-line spelling of the model, so each box can
        // be found by name.
        box->setObjectName(QStringLiteral("alsoFor_") + QLatin1String(modelOption(choice.model)));
        alsoForBoxes.push_back(box);
        alsoForRow->addWidget(box);
    }

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(encodingLabel, encodingBox);
    form->addRow(keepFolderBox);
    form->addRow(replaceMissingBox);
    form->addRow(replaceBox);
    form->addRow(groupBox);
    form->addRow(groupNameLabel, groupNameEdit);
    form->addRow(readBackLabel, readBackBox);
    form->addRow(alsoForLabel, alsoForRow);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(form);
    whole->addWidget(buttons);

    const struct {
        QWidget* control;
        const char* name;
        const char* description;
    } described[] = {
        {encodingLabel, "Text encoding:", "Caption of the text encoding choice"},
        {encodingBox, "Text encoding",
         "How the text file is read: decided from the file, or always as UTF-8, Windows-1252 "
         "or UTF-16"},
        {keepFolderBox, "Put the notes into the folder named on the first line",
         "Otherwise the link software puts the notes into the folder main"},
        {replaceMissingBox, "Replace characters the calculator lacks",
         "Puts a stand-in in place of each character the calculator lacks, with a warning, "
         "instead of stopping the conversion"},
        {replaceBox, "Replace an older document of the same name",
         "The new document takes the plain name and the older file is replaced; otherwise "
         "every older file is kept and the new one gets a time-stamped name"},
        {groupBox, "One group file of several files",
         "Several files chosen at once become one group file, sent in one transfer; "
         "otherwise each becomes a file of its own"},
        {groupNameLabel, "Group name:", "Caption of the group file's name"},
        {groupNameEdit, "Group name",
         "The group file's name, beside the first file; the calculator's extension is added"},
        {readBackLabel, "Read back as:", "Caption of the read-back choice"},
        {readBackBox, "Read back as",
         "What a calculator file chosen becomes: a text in the card layout, or Markdown notes"},
        {alsoForLabel, "Also for:", "Caption of the other calculators to write for"},
    };
    // The accessible names leave out the '&' that marks each caption's shortcut key.
    for (const auto& d : described) {
        d.control->setAccessibleName(QString::fromUtf8(d.name));
        d.control->setAccessibleDescription(QString::fromUtf8(d.description));
    }
    for (QCheckBox* box : alsoForBoxes) {
        box->setAccessibleName(QStringLiteral("Also for ") + box->text());
        box->setAccessibleDescription(
            QStringLiteral("Writes a file for this calculator too, beside the one for the "
                           "calculator chosen in the window"));
    }
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)
        ->setAccessibleDescription(QStringLiteral("Keeps these choices"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
    buttons->button(QDialogButtonBox::Cancel)
        ->setAccessibleDescription(QStringLiteral("Leaves the choices as they were"));
}

void ChoicesDialog::setChoices(const RememberedChoices& choices) {
    shown_ = choices;
    encodingBox->setCurrentIndex(encodingBox->findData(static_cast<int>(choices.encoding)));
    keepFolderBox->setChecked(choices.keepFolder);
    replaceMissingBox->setChecked(choices.replaceMissing);
    replaceBox->setChecked(choices.replace);
    groupBox->setChecked(choices.group);
    groupNameEdit->setText(choices.groupName);
    // Needed when groupBox already had this state: setChecked then emits no toggled, and the edit
    // would keep an enabled state that does not match the box.
    groupNameEdit->setEnabled(choices.group);
    readBackBox->setCurrentIndex(readBackBox->findData(choices.toMarkdown));
    // A model in alsoFor that has no box in the table checks nothing, and a model named twice
    // checks its box once.
    for (std::size_t i = 0; i < alsoForBoxes.size(); ++i) {
        const Model model = kModelChoices[i].model;
        alsoForBoxes[i]->setChecked(std::find(choices.alsoFor.begin(), choices.alsoFor.end(),
                                              model) != choices.alsoFor.end());
    }
}

RememberedChoices ChoicesDialog::choices() const {
    // Starting from the copy kept by setChoices carries the window's own fields through, since the
    // dialog has no control for them.
    RememberedChoices choices = shown_;
    choices.encoding = static_cast<EncodingChoice>(encodingBox->currentData().toInt());
    choices.keepFolder = keepFolderBox->isChecked();
    choices.replaceMissing = replaceMissingBox->isChecked();
    choices.replace = replaceBox->isChecked();
    choices.group = groupBox->isChecked();
    // An empty name keeps the one before: a group needs a name.
    const QString name = groupNameEdit->text().trimmed();
    if (!name.isEmpty()) {
        choices.groupName = name;
    }
    choices.toMarkdown = readBackBox->currentData().toBool();
    // The list is rebuilt in the table's order, whatever order setChoices was given: {kTi89,
    // kVoyage200} comes back as {kVoyage200, kTi89}, and a model named twice comes back once.
    choices.alsoFor.clear();
    for (std::size_t i = 0; i < alsoForBoxes.size(); ++i) {
        if (alsoForBoxes[i]->isChecked()) {
            choices.alsoFor.push_back(kModelChoices[i].model);
        }
    }
    return choices;
}

}  // namespace pelmox
