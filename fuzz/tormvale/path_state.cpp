// The walk graph's section of a saved game: the input is the section as the path system writes it.
// A section that loads is walked: routes between points in and around the graph, the system
// switched off and on and its elements switched, then saved again.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/ptr.h"
#include "common/serializer.h"

#include "fixtures/path_graphs.h"
#include "tormvale/path.h"

using namespace TormvaleFixtures;

namespace {

Fuzz::Bytes section(const PathGraphDef &def) {
	Tormvale::PathSystem paths;
	addPathGraph(paths, def);
	paths.buildPathSystem();
	paths.setPathSystemBuilt(true);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::Serializer s(nullptr, &out);
	paths.syncState(s);
	return Fuzz::Bytes(out.getData(), out.getData() + out.size());
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("two-triangles", section(twoTriangles(true)));
	seeds.add("disabled-triangle", section(twoTriangles(false)));
	seeds.add("walking-ground", section(walkingGround(true)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::ScopedPtr<Tormvale::PathSystem> paths(new Tormvale::PathSystem());
	Common::MemoryReadStream in(data, (uint32)size);
	Common::Serializer load(&in, nullptr);
	if (!paths->syncState(load))
		return;
	static const int16 points[][2] = { { 200, 50 }, { 200, 150 }, { 450, 300 }, { 0, 400 }, { 100, 300 },
		                               { -40, 900 }, { 10, 20 } };
	uint32 sum = 0;
	for (const auto &from : points) {
		for (const auto &to : points) {
			if (paths->findPath(from[0], from[1], to[0], to[1]))
				sum += (uint16)paths->getPathResultsCount();
		}
	}
	paths->togglePathSystem(1);
	paths->togglePathSystem(0);
	for (int16 i = 0; i < 4; i++) {
		paths->setPathEdgeOrPolygonEnabled(0, i, false);
		paths->setPathEdgeOrPolygonEnabled(1, i, false);
	}
	if (paths->findPath(200, 50, 100, 300))
		sum += (uint16)paths->getPathResultsCount();
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::Serializer save(nullptr, &out);
	paths->syncState(save);
	keep(sum + (uint32)out.size());
}
