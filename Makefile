# The README's commands. `make` builds the three presets and fills dist/; `make test` installs
# what is missing, builds and runs every test; `make demo` runs the demo setup under Wine;
# `make fuzz` builds the libFuzzer targets into build/fuzz/bin.
.PHONY: all deps bench-deps host win32 win64 dist test demo bench fuzz clean

JOBS ?= 2

all: dist

deps:
	@bash tools/install-deps.sh

# What the tests need plus the benchmarks' peers.
bench-deps:
	@bash tools/install-deps.sh --bench

build/host/build.ninja:
	cmake --preset host >/dev/null

build/win32/build.ninja:
	cmake --preset win32 >/dev/null

build/win64/build.ninja:
	cmake --preset win64 >/dev/null

host: build/host/build.ninja
	cmake --build build/host -j $(JOBS)

# x86 (i686): the reference stub.
win32: build/win32/build.ninja
	cmake --build build/win32 -j $(JOBS)

# x64 (x86_64): the 64-bit stub from the same sources.
win64: build/win64/build.ninja
	cmake --build build/win64 -j $(JOBS)

# The host tests read both Windows builds, so the host build comes last.
dist: win32 win64 host
	@mkdir -p dist/x86 dist/x64
	cp build/win32/bin/setup.exe build/win32/bin/orv.dll build/win32/bin/orvsample.dll dist/x86/
	cp build/win64/bin/setup.exe build/win64/bin/orv.dll build/win64/bin/orvsample.dll dist/x64/
	cp build/host/bin/* dist/
	@echo "dist/: $$(cd dist && find . -type f | sort | sed 's|^\./||' | tr '\n' ' ')"

# The fuzz targets are built with clang and run a few seconds each after the tests.
test: deps dist
	@bash tests/wine/x86-suite --say
	ctest --test-dir build/host --output-on-failure -j $(JOBS)
	bash tools/fuzz-smoke.sh

demo: deps dist
	bash samples/run-demo.sh

bench: bench-deps dist
	bash bench/run-all.sh

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target fuzz_targets

clean:
	rm -rf build dist
