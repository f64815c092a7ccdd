// The speech synthesizer behind Common::TextToSpeechManager, in the host module "espeak".

#include "audio/tts.h"
#include "common/host-module.h"

#include <espeak-ng/speak_lib.h>
#include <mutex>

namespace {

// The speech engine is one per process; it is set up once and used under this lock.
std::mutex g_engineMutex;
int g_engineRate = -1; // -1 not tried, 0 unavailable
Common::Array<int16> *g_collect = nullptr;

int synthCallback(short *wav, int numSamples, espeak_EVENT *events) {
	(void)events;
	if (wav && numSamples > 0 && g_collect) {
		for (int i = 0; i < numSamples; ++i)
			g_collect->push_back(wav[i]);
	}
	return 0;
}

int engineRate() {
	if (g_engineRate < 0) {
		int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, 0);
		g_engineRate = rate > 0 ? rate : 0;
		if (g_engineRate)
			espeak_SetSynthCallback(synthCallback);
	}
	return g_engineRate;
}

} // End of anonymous namespace

// Starts the engine once; its sample rate (0 when it cannot start) and its voices.
TAVRINO_MODULE_ENTRY int tavrinoSpeechStart(Common::Array<Common::TTSVoice> *voices) {
	std::lock_guard<std::mutex> lock(g_engineMutex);
	int rate = engineRate();
	if (!rate)
		return 0;
	const espeak_VOICE **list = espeak_ListVoices(nullptr);
	for (int i = 0; list && list[i]; ++i) {
		Common::TTSVoice v;
		v.name = list[i]->name ? list[i]->name : "";
		// The languages field is a priority byte followed by a language name.
		v.language = (list[i]->languages && list[i]->languages[0]) ? list[i]->languages + 1 : "";
		v.gender = list[i]->gender == 1 ? Common::TTSVoice::MALE
		         : (list[i]->gender == 2 ? Common::TTSVoice::FEMALE : Common::TTSVoice::UNKNOWN_GENDER);
		voices->push_back(v);
	}
	return rate;
}

// Says text in the voice at the rate (87..262 words a minute), pitch and volume (0..100) given,
// appending the samples to pcm.
TAVRINO_MODULE_ENTRY void tavrinoSpeechSay(const char *voice, int wordsPerMinute, int pitch, int volume,
                                           const Common::String *text, Common::Array<int16> *pcm) {
	std::lock_guard<std::mutex> lock(g_engineMutex);
	if (voice)
		espeak_SetVoiceByName(voice);
	espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
	espeak_SetParameter(espeakPITCH, pitch, 0);
	espeak_SetParameter(espeakVOLUME, volume, 0);
	g_collect = pcm;
	espeak_Synth(text->c_str(), text->size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
	espeak_Synchronize();
	g_collect = nullptr;
}
