/*
 * Walks the vertices once, extending the current batch while the base index repeats and opening
 * the next one when it changes.
 */
#include "scene/draw_batches.h"

void buildColorsAndBatches(Geometry& g) {
    std::vector<DrawBatch>& batches = g.batches;
    if (batches.empty())
        batches.push_back(DrawBatch{});
    batches[0].textureId = -1; // the sentinel: leading vertices with base index -1 stay here
    std::size_t i = 0;
    for (std::int32_t j = 0; j < g.vertexCount; ++j) {
        g.colors[j] = Color4{1.0f, 1.0f, 1.0f, 1.0f};
        if (batches[i].textureId != g.textureIds[j]) {
            ++i;
            if (i == batches.size())
                batches.push_back(DrawBatch{});
            batches[i].first = j;
        }
        batches[i].textureId = g.textureIds[j];
        // Overwritten at each vertex, so a run keeps its last lightmap id; a lightmap change alone
        // starts no batch.
        batches[i].lightmapId = g.texture2Ids[j];
        ++batches[i].count;
    }
    // Leaves the sentinel out: base indices 0 0 1 end with i at 2, two batches.
    g.batchCount = static_cast<std::int32_t>(i);
}
