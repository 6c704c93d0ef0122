# The README's commands. `make` builds both presets and fills dist/; `make test` installs
# what is missing, builds and runs every test; `make demo` runs the demo setup under Wine.
.PHONY: all deps host win32 dist test unit-test wine-test demo bench fuzz clean

JOBS ?= 2

all: dist

deps:
	@bash tools/install-deps.sh

build/host/build.ninja:
	cmake --preset host >/dev/null

build/win32/build.ninja:
	cmake --preset win32 >/dev/null

host: build/host/build.ninja
	cmake --build build/host -j $(JOBS)

win32: build/win32/build.ninja
	cmake --build build/win32 -j $(JOBS)

dist: host win32
	@mkdir -p dist
	cp build/win32/bin/setup.exe build/win32/bin/orv.dll build/win32/bin/orvsample.dll dist/
	cp build/host/bin/* dist/
	@echo "dist/: $$(ls dist | tr '\n' ' ')"

test: deps dist
	ctest --test-dir build/host --output-on-failure -j $(JOBS)

demo: deps dist
	bash samples/run-demo.sh

bench: deps dist
	bash bench/run-all.sh

fuzz:
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j $(JOBS)

clean:
	rm -rf build dist
