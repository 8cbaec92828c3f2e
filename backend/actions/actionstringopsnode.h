// The "stringops/..." nodes: concatenation, character by index, substring, search,
// replacement and length of texts, counted in UTF-16 code units. Search and replace
// may use a user's regular expression, compiled once per pattern and matched under
// fixed limits. Lives in its instance's thread.
#pragma once

#include "actions/actionnode.h"
#include "actions/actionregularexpression.h"

class ActionStringOpsNode : public ActionNode
{
    Q_OBJECT

public:
    enum Operation : int {
        Concat = 0,
        GetByIndex = 1,
        Slice = 2,
        Find = 3,
        Replace = 4,
        Length = 5,
    };

    ActionStringOpsNode(ActionInstance *instance, const QString &type);

    // Unknown type ids give Concat.
    static Operation operationForType(const QString &type);
    // Empty for values outside the enumeration.
    static QString typeForOperation(Operation operation);
    static Model::NodeDescription nodeDescription(Operation operation);

protected:
    void evaluate() override;

private:
    void evaluateFind(const QString &text);
    void evaluateReplace(const QString &text);

    Operation operation;
    ActionRegularExpression expression;
};
