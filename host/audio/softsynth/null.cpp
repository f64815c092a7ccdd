#include "audio/softsynth/softsynth.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Plays nothing. While open, a thread of its own calls the timer callback at the driver's rate,
// so parsers advance and songs end as they would on a real device.
class MidiDriver_Null : public MidiDriver_Channels {
public:
	MidiDriver_Null() : _isOpen(false), _stopping(false), _timerParam(nullptr), _timerProc(nullptr) {}
	~MidiDriver_Null() override { close(); }

	int open() override {
		if (_isOpen)
			return MERR_ALREADY_OPEN;
		_isOpen = true;
		_stopping = false;
		_thread = std::thread([this] { run(); });
		return 0;
	}
	bool isOpen() const override { return _isOpen; }
	void close() override {
		if (!_isOpen)
			return;
		{
			std::lock_guard<std::mutex> lock(_wakeMutex);
			_stopping = true;
		}
		_wake.notify_all();
		if (_thread.joinable())
			_thread.join();
		_isOpen = false;
	}
	using MidiDriver_BASE::send;
	void send(uint32 b) override { (void)b; }
	void setTimerCallback(void *timerParam, TimerProc timerProc) override {
		// Taken by the thread around each call: after this returns, the old callback no longer runs.
		std::lock_guard<std::recursive_mutex> lock(_callbackMutex);
		_timerParam = timerParam;
		_timerProc = timerProc;
	}
	uint32 getBaseTempo() override { return 1000000 / kDefaultTimerFrequency; }

private:
	void run() {
		const std::chrono::microseconds period(getBaseTempo());
		std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now() + period;
		std::unique_lock<std::mutex> lock(_wakeMutex);
		while (!_stopping) {
			if (_wake.wait_until(lock, next, [this] { return _stopping; }))
				break;
			lock.unlock();
			{
				std::lock_guard<std::recursive_mutex> cb(_callbackMutex);
				if (_timerProc)
					_timerProc(_timerParam);
			}
			lock.lock();
			next += period;
			std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
			if (next < now - period * 10)
				next = now; // do not race to catch up after a long stall
		}
	}

	bool _isOpen;
	bool _stopping;
	std::thread _thread;
	std::mutex _wakeMutex;
	std::condition_variable _wake;
	std::recursive_mutex _callbackMutex;
	void *_timerParam;
	TimerProc _timerProc;
};

} // End of anonymous namespace

MidiDriver *createNullMidiDriver() {
	return new MidiDriver_Null();
}
