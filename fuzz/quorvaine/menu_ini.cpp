/*
 * Parses the input as the menu's text configuration, counting the option labels if that succeeds;
 * both seeds are built from the same standard lines.
 */
#include "fuzz.h"

#include "fixtures/menu_ini_writer.h"
#include "quorvaine/menu_config.h"

using namespace QuorvaineFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("standard", writeMenuIni(standardMenuIniLines()));
	seeds.add("lf-no-header", writeMenuIni(standardMenuIniLines(), false, false));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Quorvaine::MenuTextConfig config;
	if (Quorvaine::parseMenuTextConfig(Common::Array<byte>(data, (uint32)size), config))
		keep(config.optionLabels.size());
}
