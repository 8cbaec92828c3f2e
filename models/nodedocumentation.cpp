/*
 * Turns a catalogue of node descriptions into one Typst document, with a heading per category and
 * a section per node that has help text. `typst` sorts a copy of the catalogue and walks it once,
 * and the append helpers add lines to one shared list that is joined at the end. Free text from
 * the catalogue goes through `escapeTypstText`, mostly by way of `typstSentence`, before it enters
 * that list. Ports tied to a property are told of in the property's block, the others in blocks of
 * their own. Nodes of a device family are folded into a single section that shows the shared
 * ports.
 */
#include "models/nodedocumentation.h"

#include "conversion/programversion.h"
#include "models/actionslistmodel.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QVersionNumber>

#include <algorithm>
#include <iterator>

namespace NodeDocumentation {
namespace {

// Puts a backslash before each markup character, so that catalogue text prints literally: `a_b`
// becomes `a\_b` instead of opening emphasis.
QString escapeTypstText(const QString &text)
{
    // Typst's markup characters; the backslash itself is left as it is.
    static const QRegularExpression markup(QStringLiteral("([*_`<>@=/$'~#])"));
    QString escaped = text;
    // A backslash in the replacement is special only before a digit: this is a plain
    // backslash, then the captured character.
    return escaped.replace(markup, QStringLiteral("\\\\1"));
}

// The full stop is looked for in the raw text and added after escaping. Only "." counts as an
// ending, and empty text stays empty rather than becoming a lone stop.
QString typstSentence(const QString &text)
{
    if (!text.isEmpty() && !text.endsWith(u'.'))
        return escapeTypstText(text) + u'.';
    return escapeTypstText(text);
}

bool hasType(const std::vector<Model::TypedValue::Type> &types, Model::TypedValue::Type type)
{
    return std::find(types.cbegin(), types.cend(), type) != types.cend();
}

// Keeps only the ports whose names begin with "#": the parameters a device family shares.
void keepSharedPorts(std::vector<Model::InputDeclaration> &ports)
{
    std::erase_if(ports,
                  [](const Model::InputDeclaration &port) { return !port.name.startsWith(u'#'); });
}

// Matches by the property's name, not by its displayed description.
bool linksProperty(const std::vector<Model::InputDeclaration> &ports, const QString &property)
{
    return std::any_of(ports.cbegin(), ports.cend(),
                       [&property](const Model::InputDeclaration &port) {
                           return port.linkedProperty == property;
                       });
}

void appendHelpLines(QStringList &lines, const QString &helpText)
{
    if (helpText.isEmpty())
        return;
    // The empty entry becomes a blank line after the join, which ends the paragraph in Typst;
    // without it the type line would run on in the same paragraph.
    lines << u"  "_qs + typstSentence(helpText) << QString();
}

void appendPortTypeLine(QStringList &lines, const Model::InputDeclaration &port)
{
    // Void is left out of the names, as `appendInput` words it as a note of its own. The singular
    // or plural label follows the names left: Void plus one other type still gets the singular.
    QStringList names;
    for (Model::TypedValue::Type type : port.acceptedTypes) {
        if (type != Model::TypedValue::Void)
            names << ActionsListModel::readableTypeName(type, Model::ValueLimits());
    }
    // Reached for an empty type list and also for a port that accepts Void alone.
    if (names.isEmpty()) {
        lines << u"  _Тип:_ "_qs + typstSentence(u"Произвольный"_qs);
        return;
    }
    lines << (names.size() == 1 ? u"  _Тип:_ "_qs : u"  _Типы:_ "_qs)
                     + typstSentence(names.join(u", "_qs));
}

void appendProperty(QStringList &lines, const Model::NodeDescription &node,
                    const Model::PropertyDeclaration &property)
{
    lines << u"/ "_qs + escapeTypstText(property.description) + u": #block["_qs;
    appendHelpLines(lines, property.helpText);
    // The property's own limits go into the type name, whereas ports are named with default
    // limits.
    lines << u"  _Тип:_ "_qs
                     + typstSentence(ActionsListModel::readableTypeName(property.valueLimits.type,
                                                                        property.valueLimits))
          << QString();
    // An entity default has no names to be shown by: it reads as the fallback.
    const QString shown = property.defaultValue.toDisplayString(
            property.valueLimits, nullptr, ActionsListModel::tr("Отсутствует"));
    // Only a text default is quoted, which tells the text 5 from the number 5.
    const QString quote
            = property.defaultValue.type == Model::TypedValue::String ? u"\""_qs : QString();
    lines << u"  _По умолчанию:_ `"_qs + quote + escapeTypstText(shown) + quote + u"`."_qs;
    // The pairing is looked up in the node's ports as they are now, so a port that `typst` has
    // already cut from a family's node no longer counts here.
    const bool pairedInput = linksProperty(node.inputs, property.name);
    const bool pairedOutput = linksProperty(node.outputs, property.name);
    if (pairedOutput)
        lines << QString()
              << (pairedInput ? u"  _Имеет сопряжённые вход и выход._"_qs
                              : u"  _Имеет сопряжённый выход._"_qs);
    else if (pairedInput)
        lines << QString() << u"  _Имеет сопряжённый вход._"_qs;
    lines << u"]"_qs;
}

void appendInput(QStringList &lines, const Model::InputDeclaration &input)
{
    lines << u"/ "_qs + escapeTypstText(input.description) + u": #block["_qs;
    appendHelpLines(lines, input.helpText);
    appendPortTypeLine(lines, input);
    const bool acceptsVoid = hasType(input.acceptedTypes, Model::TypedValue::Void);
    // An input is called required only when it has neither a default value nor Void among its
    // types. One with a default that does not accept Void gets no note, and the two notes cannot
    // appear together.
    if (input.defaultValue.isVoid() && !acceptsVoid)
        lines << QString()
              << u"  Требует входящего подключения. Отсутствие подключения остановит выполнение узла."_qs;
    if (acceptsVoid)
        lines << QString()
              << u"  Не требует сигнала. Отсутствие сигнала на этом входе не остановит выполнение узла."_qs;
    lines << u"]"_qs;
}

void appendOutput(QStringList &lines, const Model::InputDeclaration &output)
{
    lines << u"/ "_qs + escapeTypstText(output.description) + u": #block["_qs;
    appendHelpLines(lines, output.helpText);
    appendPortTypeLine(lines, output);
    lines << u"]"_qs;
}

// `sticky: true` makes Typst keep the title on the same page as the block after it. The title is
// inserted unescaped, so callers must pass text free of markup.
void appendBlockTitle(QStringList &lines, const QString &title)
{
    lines << u"#block(sticky: true)["_qs << u"  _"_qs + title + u":_"_qs << u"]"_qs;
}

// True for a port that needs its own entry; a linked one is covered by the pairing note in
// `appendProperty`.
bool unlinked(const Model::InputDeclaration &port)
{
    return port.linkedProperty.isEmpty();
}

// A group of nodes, told by the prefix of their type, of which one node is documented under the
// group's name.
struct Family
{
    QString prefix;
    QString name;
    // Which side is reduced to the "#" ports: the outputs when true, the inputs when false. The
    // other side is shown in full.
    bool cutsOutputs;
    // Set once a node of the family has been taken; later ones are skipped.
    bool written = false;
};

} // namespace

// Takes nodes in catalogue order within a category. An empty catalogue gives just the generated-by
// line.
QString typst(const std::vector<Model::NodeDescription> &catalogue)
{
    // Ranks categories by first appearance: the size before the insert is the next rank, so
    // categories A, B, A give A 0 and B 1.
    QHash<QString, int> categoryOrder;
    for (const Model::NodeDescription &node : catalogue) {
        if (!categoryOrder.contains(node.category))
            categoryOrder.insert(node.category, int(categoryOrder.size()));
    }
    // A copy, because nodes are reordered here and a family's node is renamed and loses ports
    // below.
    std::vector<Model::NodeDescription> nodes = catalogue;
    // Stability matters: nodes of equal rank keep their catalogue order, which also decides which
    // node stands for a family.
    std::stable_sort(
            nodes.begin(), nodes.end(),
            [&categoryOrder](const Model::NodeDescription &a, const Model::NodeDescription &b) {
                return categoryOrder.value(a.category) < categoryOrder.value(b.category);
            });

    QStringList lines;
    lines << u"// Generated by Tarvik Dured "_qs + Model::programVersion().toString()
                     + u" ActionsListModel::dumpTypstNodeDocumentation()"_qs;

    // Local, so the `written` marks start afresh with each call. The slash ends each prefix, so
    // "device/" does not match "device_input/" and a type fits at most one family.
    Family families[] = {
            {u"device_input/"_qs, u"Общие параметры ввода с устройств зоны"_qs, true},
            {u"device_output/"_qs, u"Общие параметры вывода на устройства зоны"_qs, false},
            {u"device/"_qs, u"Общие параметры ввода с устройства"_qs, true},
    };
    QString currentCategory;
    for (Model::NodeDescription &node : nodes) {
        // Tested before the families, so that a node without help text does not use up its
        // family's one section.
        if (node.helpText.isEmpty())
            continue;
        bool skipped = false;
        for (Family &family : families) {
            if (!node.type.startsWith(family.prefix))
                continue;
            if (family.written) {
                skipped = true;
                break;
            }
            node.name = family.name;
            keepSharedPorts(family.cutsOutputs ? node.outputs : node.inputs);
            family.written = true;
        }
        // Skipping before the category heading keeps a category whose nodes are all skipped from
        // leaving an empty heading.
        if (skipped)
            continue;

        // One comparison with the previous category is enough, as the sort has put equal
        // categories side by side.
        if (node.category != currentCategory) {
            lines << u"== "_qs + escapeTypstText(node.category);
            currentCategory = node.category;
        }
        lines << u"=== "_qs + escapeTypstText(node.name);
        lines << typstSentence(node.helpText);

        if (!node.properties.empty()) {
            appendBlockTitle(lines, u"Свойства"_qs);
            for (const Model::PropertyDeclaration &property : node.properties)
                appendProperty(lines, node, property);
        }
        // The title is written only if at least one input is unlinked, or it would stand over
        // nothing.
        if (std::any_of(node.inputs.cbegin(), node.inputs.cend(), unlinked)) {
            appendBlockTitle(lines, u"Входы"_qs);
            for (const Model::InputDeclaration &input : node.inputs) {
                if (unlinked(input))
                    appendInput(lines, input);
            }
        }
        if (std::any_of(node.outputs.cbegin(), node.outputs.cend(), unlinked)) {
            appendBlockTitle(lines, u"Выходы"_qs);
            for (const Model::InputDeclaration &output : node.outputs) {
                if (unlinked(output))
                    appendOutput(lines, output);
            }
        }
    }
    return lines.join(u'\n');
}

} // namespace NodeDocumentation
