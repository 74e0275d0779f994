#include "zlrtool/arguments.h"

#include "zlrtool/command.h"
#include "zlrtool/text.h"

namespace zlrtool
{

namespace
{

// "json, csv or text"
QString listed(const QStringList& choices)
{
    if (choices.size() < 2)
        return choices.join(QString());
    return Text::tr("%1 or %2").arg(choices.mid(0, choices.size() - 1).join(QStringLiteral(", ")), choices.last());
}

ParsedArguments wrong(const QString& problem)
{
    ParsedArguments parsed;
    parsed.outcome = ParsedArguments::Wrong;
    parsed.problem = problem;
    return parsed;
}

} // namespace

bool isHelp(const QString& word)
{
    return word == QLatin1String("-h") || word == QLatin1String("--help");
}

ParsedArguments parseArguments(const Command& cmd, const QStringList& words)
{
    ParsedArguments parsed;
    for (const Option& o : cmd.options)
        parsed.args.values.insert(QLatin1String(o.name), QLatin1String(o.defaultValue));

    QStringList given;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& a = words[i];
        if (optionsEnded || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            parsed.args.positionals << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (isHelp(a)) {
            parsed.outcome = ParsedArguments::Help;
            return parsed;
        }
        const Option* option = nullptr;
        for (const Option& o : cmd.options)
            if (a == QLatin1String(o.name) || a.startsWith(QLatin1String(o.name) + QLatin1Char('=')))
                option = &o;
        if (!option)
            return wrong(Text::tr("unknown option \"%1\"").arg(a));

        const QString name = QLatin1String(option->name);
        if (option->isSwitch) {
            if (a != name)
                return wrong(Text::tr("%1 takes no value").arg(name));
            parsed.args.values.insert(name, QStringLiteral("yes"));
            given << name;
            continue;
        }
        const QStringList choices = option->choices ? option->choices() : QStringList();
        QString value;
        if (a.contains(QLatin1Char('=')))
            value = a.section(QLatin1Char('='), 1);
        else if (++i < words.size())
            value = words[i];
        else
            return wrong(Text::tr("%1 needs a value: %2")
                             .arg(name, option->choices ? listed(choices) : QLatin1String(option->valueName)));
        if (option->choices && !choices.contains(value))
            return wrong(Text::tr("unknown %1 \"%2\": use %3").arg(name.mid(2), value, listed(choices)));
        parsed.args.values.insert(name, value);
        given << name;
    }
    for (const Option& o : cmd.options)
        if (o.required && !given.contains(QLatin1String(o.name)))
            return wrong(Text::tr("%1 %2 is needed").arg(QLatin1String(o.name), QLatin1String(o.valueName)));
    const qsizetype count = parsed.args.positionals.size();
    if (count < cmd.positionals)
        return wrong(Text::tr("missing file name"));
    if (count > cmd.positionals && !cmd.orMore)
        return wrong(Text::tr("too many arguments"));
    return parsed;
}

} // namespace zlrtool
