package org.crowdrun.test;

/** A plain object to make, call and hand around. */
public final class Counter {
    private int count;

    public Counter() {}

    public Counter(int start) {
        count = start;
    }

    public int add(int n) {
        count += n;
        return count;
    }

    public int count() {
        return count;
    }

    public boolean same(Counter other) {
        return other == this;
    }

    @Override
    public String toString() {
        return "Counter(" + count + ")";
    }
}
