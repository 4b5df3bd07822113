// The bill of a FIEBDC-3 file: the root's decomposition walked down through
// its chapters.
#pragma once
#include "exchange/bc3_concepts.h"
#include "exchange/bill.h"

#include <vector>

enum {
    BC3_DEPTH_MAX = 32,      // chapters nested deeper are refused
    BC3_NODES_MAX = 1000000, // lines of the bill, chapters used twice counted twice
};

// Appends the nodes under c->root to *nodes, children in the order of their
// ~D. A chapter becomes a group; any other member of a chapter an item (its
// own decomposition is its price breakdown, not part of the bill). Returns 1
// with "line N: what" on a decomposition cycle, chapters nested deeper than
// BC3_DEPTH_MAX or a bill of more than BC3_NODES_MAX lines.
int bc3_tree(const Bc3File& f, Bc3Concepts* c, bool with_prices, std::vector<ExNode>* nodes,
             std::vector<ExReport>* reports, QString* error);
