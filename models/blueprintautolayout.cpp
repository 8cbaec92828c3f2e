// The automatic layout of the graph editor: columns by the longest wire path from the
// sources, each column ordered and stacked from the top on the editor's 16-unit grid.
#include "models/actionblueprintlistmodel.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr int HorizontalOrigin = 48;
constexpr int HorizontalPitch = 384;
constexpr double VerticalOrigin = 48;
constexpr double VerticalGap = 48;
constexpr double VerticalGrid = 16;

// Rounds towards zero to a multiple of 16, so 146 becomes 144. A node may land almost 16 units
// higher than asked; the 48-unit gap absorbs that, leaving more than 32 units free below the node
// above.
double onGrid(double y)
{
    return std::trunc(y / VerticalGrid) * VerticalGrid;
}

// With a duplicate uid the first node wins; -1 stands for a uid that no node in the list carries.
int firstNodeOfUid(const std::vector<Model::NodeInstance> &nodes, const QUuid &uid)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].uid == uid)
            return int(i);
    }
    return -1;
}

} // namespace

// Heights are matched to nodes by row, and a node past the end of nodeHeights counts as 0 high.
// Positions are written straight into m_blueprint, and views learn of them through the one signal
// at the end.
void ActionBlueprintListModel::autoLayoutBlueprint(const QVariantList &nodeHeights,
                                                   LayoutAlignment alignment)
{
    std::vector<Model::NodeInstance> &nodes = m_blueprint.nodes;
    const size_t count = nodes.size();

    std::vector<double> heights(count, 0);
    std::vector<std::vector<size_t>> sources(count);
    std::vector<size_t> pending;
    for (size_t i = 0; i < count; ++i) {
        pending.push_back(i);
        if (qsizetype(i) < nodeHeights.size())
            heights[i] = nodeHeights[qsizetype(i)].toDouble();
        for (const Model::NodeInputInstance &input : nodes[i].inputs) {
            if (!input.isConnected())
                continue;
            const int source = firstNodeOfUid(nodes, input.connectionNode);
            // Two wires from one node count as a single source, so the mean weight below does not
            // lean towards it. A wire from an unknown uid is dropped and cannot hold its node
            // back.
            if (source >= 0
                && std::find(sources[i].begin(), sources[i].end(), size_t(source))
                           == sources[i].end())
                sources[i].push_back(size_t(source));
        }
    }

    // Longest path from the sources; a pass that ranks nothing has met a cycle, which is
    // broken by forcing one wired node into the first column.
    std::vector<int> rank(count, 0);
    std::vector<bool> ranked(count, false);
    int maxRank = 0;
    while (!pending.empty()) {
        bool progress = false;
        // A node ranked earlier in this pass already counts for the later ones. Without cycles the
        // row order changes only the number of passes, not the ranks.
        for (auto it = pending.begin(); it != pending.end();) {
            const size_t node = *it;
            // Starting at -1 gives a node without sources rank 0; one fed from ranks 0 and 2 gets
            // 3.
            int highest = -1;
            bool ready = true;
            for (const size_t source : sources[node]) {
                if (!ranked[source]) {
                    ready = false;
                    break;
                }
                highest = std::max(highest, rank[source]);
            }
            if (!ready) {
                ++it;
                continue;
            }
            rank[node] = highest + 1;
            ranked[node] = true;
            maxRank = std::max(maxRank, rank[node]);
            qDebug() << "Node" << nodes[node].type << "ranked:" << rank[node];
            it = pending.erase(it);
            progress = true;
        }
        if (progress || pending.empty())
            continue;
        qDebug() << "Cycle detected";
        // Takes the first such node in row order, then ranking resumes. If A and B feed each other
        // and A comes first, A gets 0 and B gets 1 in the next pass.
        const auto forced = std::find_if(pending.begin(), pending.end(), [&](size_t node) {
            return std::any_of(
                    nodes[node].inputs.begin(), nodes[node].inputs.end(),
                    [](const Model::NodeInputInstance &input) { return input.isConnected(); });
        });
        // A node is only ever stuck behind a connected input, so one is always found.
        const auto chosen = forced != pending.end() ? forced : pending.begin();
        qDebug() << "Cycle ranking node" << nodes[*chosen].type << "ranked:" << 0;
        rank[*chosen] = 0;
        ranked[*chosen] = true;
        pending.erase(chosen);
    }
    qDebug() << "Max rank" << maxRank;

    // Sources sit in the column just before their nearest consumer; the canvas ends at
    // the first column, so a node that consumes its own output stays there.
    for (size_t node = 0; node < count; ++node) {
        if (rank[node] != 0)
            continue;
        // No rank exceeds maxRank, so it is a neutral start for the minimum. A source consumed in
        // columns 2 and 4 moves to column 1; one that nothing consumes stays in column 0.
        int nearest = maxRank;
        bool consumed = false;
        for (size_t consumer = 0; consumer < count; ++consumer) {
            for (const Model::NodeInputInstance &input : nodes[consumer].inputs) {
                if (input.isConnected() && input.connectionNode == nodes[node].uid) {
                    consumed = true;
                    nearest = std::min(nearest, rank[consumer]);
                    break;
                }
            }
        }
        if (consumed)
            rank[node] = std::max(0, nearest - 1);
    }

    // The map iterates in ascending rank, which the weights need: a column is weighed from the
    // weights of the columns to its left.
    std::map<int, std::vector<size_t>> layers;
    for (size_t node = 0; node < count; ++node)
        layers[rank[node]].push_back(node);

    std::vector<double> weight(count, 0);
    std::vector<bool> weighed(count, false);
    for (const auto &[layerRank, layer] : layers) {
        for (const size_t node : layer) {
            if (alignment != AlignResort) {
                // The old y has to be copied here, before the placement loop overwrites it.
                weight[node] = nodes[node].y;
            } else if (sources[node].empty()) {
                // A fixed, arbitrary order for the nodes that nothing feeds.
                weight[node] = double(quint64(qHash(nodes[node].uid, 0)));
            } else {
                double sum = 0;
                // A source not weighed yet, possible where a cycle was broken, adds 0 but still
                // counts in the divisor: weights 10 and 30 give 20, but 5 while the 30 is unknown.
                for (const size_t source : sources[node])
                    sum += weighed[source] ? weight[source] : 0;
                weight[node] = sum / double(sources[node].size());
            }
            weighed[node] = true;
        }
    }

    for (auto &[layerRank, layer] : layers) {
        // Stable, so nodes of equal weight keep their row order.
        std::stable_sort(layer.begin(), layer.end(),
                         [&weight](size_t a, size_t b) { return weight[a] < weight[b]; });
        const double x = HorizontalPitch * layerRank + HorizontalOrigin;
        double next = VerticalOrigin;
        for (const size_t node : layer) {
            // AlignKeepSort leaves room above a node but never lets it overlap: with next at 146,
            // a node at 300 goes to 288 and one at 100 goes to 144.
            const double y = alignment == AlignKeepSort ? onGrid(std::max(nodes[node].y, next))
                                                        : onGrid(next);
            nodes[node].x = x;
            nodes[node].y = y;
            next = y + heights[node] + VerticalGap;
        }
    }

    // An empty graph has no last row to name in the signal.
    if (count > 0)
        emit dataChanged(index(0), index(int(count) - 1), {XRole, YRole});
}
