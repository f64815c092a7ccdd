#ifndef FRELLINGTON_INTRO_H
#define FRELLINGTON_INTRO_H

// The intros of the two kinds of edition. Their sequences are not part of the game yet: each
// ends at once, so a full edition goes straight to room play and a demo edition ends.

namespace Frellington {

class FrellingtonEngine;

class QJIntro {
public:
	explicit QJIntro(FrellingtonEngine *vm) : _vm(vm) {}
	virtual ~QJIntro() {}
	virtual void runIntro() = 0;

protected:
	FrellingtonEngine *_vm;
};

class QJIntroDemo1 : public QJIntro {
public:
	explicit QJIntroDemo1(FrellingtonEngine *vm) : QJIntro(vm) {}
	void runIntro() override {}
};

class QJIntroFull : public QJIntro {
public:
	explicit QJIntroFull(FrellingtonEngine *vm) : QJIntro(vm) {}
	void runIntro() override {}
};

} // End of namespace Frellington

#endif
